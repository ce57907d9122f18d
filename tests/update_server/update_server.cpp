// A test-only HTTP server for the update tests: bound to 127.0.0.1 on a free port
// (written to --port-file), it serves the manifest path and the download path from
// a fixture folder until it is terminated. --mode changes the answers:
//   ok          the files as they are
//   404, 500    that status for every request
//   long        the manifest padded with blanks to 65537 bytes
//   exact64k    the manifest padded with blanks to 65536 bytes
//   plusone     the download with one byte more
//   minusone    the download with one byte less
//   wrongbytes  the download with its first byte changed
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <sstream>
#include <string>

namespace {

std::wstring Option(int argc, wchar_t** argv, const wchar_t* name, const wchar_t* fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::wstring(argv[i]) == name) return argv[i + 1];
    }
    return fallback;
}

bool ReadWhole(const std::wstring& path, std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (1 << 26);
    DWORD got = 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        ok = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                               got == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::string Response(int status, const std::string& body) {
    const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Internal Server Error";
    std::ostringstream out;
    out << "HTTP/1.1 " << status << " " << reason << "\r\nContent-Type: application/octet-stream\r\n"
        << "Content-Length: " << body.size() << "\r\nConnection: close\r\n\r\n";
    return out.str() + body;
}

std::string Answer(const std::string& request, const std::wstring& root, const std::wstring& manifest,
                   const std::wstring& mode) {
    if (mode == L"404") return Response(404, "gone");
    if (mode == L"500") return Response(500, "broken");
    std::istringstream line(request);
    std::string method, path;
    line >> method >> path;
    const std::string manifestPath = "/quillmere/update/quillmere.json";
    const std::string downloadPath = "/quillmere/download/";
    std::string body;
    if (method == "GET" && path == manifestPath) {
        if (!ReadWhole(root + L"\\" + manifest, body)) return Response(404, "no manifest");
        if (mode == L"long") body.resize(65537, ' ');
        if (mode == L"exact64k") body.resize(65536, ' ');
        return Response(200, body);
    }
    if (method == "GET" && path.compare(0, downloadPath.size(), downloadPath) == 0) {
        std::string name = path.substr(downloadPath.size());
        if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos)
            return Response(404, "bad name");
        if (!ReadWhole(root + L"\\" + std::wstring(name.begin(), name.end()), body))
            return Response(404, "no file");
        if (mode == L"plusone") body += 'x';
        if (mode == L"minusone" && !body.empty()) body.pop_back();
        if (mode == L"wrongbytes" && !body.empty()) body[0] = static_cast<char>(body[0] ^ 0x5A);
        return Response(200, body);
    }
    return Response(404, "unknown");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring root = Option(argc, argv, L"--root", L"");
    std::wstring portFile = Option(argc, argv, L"--port-file", L"");
    std::wstring manifest = Option(argc, argv, L"--manifest", L"quillmere.json");
    std::wstring mode = Option(argc, argv, L"--mode", L"ok");
    if (root.empty() || portFile.empty()) return 2;

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 3;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // the system picks a free port
    int length = sizeof address;
    if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 4;
    {
        // Written whole, then moved into place, so the test never reads half a number.
        std::wstring temp = portFile + L".tmp";
        if (!WriteWhole(temp, std::to_string(ntohs(address.sin_port))) ||
            !MoveFileExW(temp.c_str(), portFile.c_str(), MOVEFILE_REPLACE_EXISTING))
            return 5;
    }
    for (;;) {
        SOCKET client = accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            int got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<size_t>(got));
        }
        std::string answer = Answer(request, root, manifest, mode);
        size_t sent = 0;
        while (sent < answer.size()) {
            int n = send(client, answer.data() + sent, static_cast<int>(answer.size() - sent), 0);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        shutdown(client, SD_SEND);
        closesocket(client);
    }
}
