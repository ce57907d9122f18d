/*
 * Runs one update check from start to finish. It throttles by the time stored in checked.txt,
 * fetches the manifest, checks its signature, asks the decision code what to do, and streams a
 * newer installer into a ".part" file. HttpGet carries both fetches: it resolves and restricts the
 * URL through ResolveUpdateUrl and hands each received chunk to a sink. The download sink writes
 * and hashes in one pass. The file takes its final name, and pending.txt is written, only after
 * both size and SHA-256 match.
 */
#include "system/update_check.h"

#include <windows.h>
#include <winhttp.h>

#include <vector>

#include "base/number_format.h"
#include "base/scoped_win.h"
#include "base/sha256.h"
#include "base/utf8.h"
#include "system/update_crypto.h"
#include "system/update_manifest.h"
#include "update_build_settings.h"

namespace {

// This is the size of each WinHttpReadData request and of the buffer HttpGet reuses for it.
constexpr DWORD kChunkBytes = 65536;

uint64_t NowUnixSeconds() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    uint64_t value = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // FILETIME counts 100-ns intervals; the subtracted constant moves the origin to the Unix
    // epoch, and dividing by 10,000,000 gives seconds.
    return (value - 116444736000000000ull) / 10000000ull;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Writes each chunk to the open ".part" file and into the running hash.
struct WriteAndHashChunk {
    HANDLE file;
    bool writeOk = true;
    Sha256Hasher hasher;
    uint64_t bytes = 0;

    bool operator()(const unsigned char* data, uint32_t count) {
        DWORD written = 0;
        // A short or failed write makes the call return false, which ends the download; the chunk
        // is still added to the hash and the byte count.
        writeOk = WriteFile(file, data, count, &written, nullptr) && written == count;
        hasher.Add(data, count);
        bytes += count;
        return writeOk;
    }
};

}  // namespace

const char* ResultWord(Result result) {
    static constexpr const char* kWords[] = {"throttled", "neterror",    "notfound", "badmanifest",
                                             "badsignature", "badurl",   "notnewer", "gaveup",
                                             "alreadyhave",  "badsize",  "badhash",  "downloaded",
                                             "stopped"};
    // The array is indexed by the Result's numeric value, so the word order has to follow the
    // enum's order; any value past the end of the array reads as neterror.
    auto index = static_cast<size_t>(result);
    return index < std::size(kWords) ? kWords[index] : "neterror";
}

std::string UpdateServerPrefix() { return std::string("https://") + kUpdateHost + "/"; }
std::string UpdateManifestUrl() { return UpdateServerPrefix() + "quillmere/update/quillmere.json"; }
std::string UpdateDownloadPrefix() { return UpdateServerPrefix() + "quillmere/download/"; }

bool ResolveUpdateUrl(const Ctx& ctx, std::string_view url, UrlParts& parts) {
    std::string effective(url);
    bool test = !ctx.testBase.empty();
    // In test mode, the part after the production prefix is appended to the test base, so only
    // paths on the update server can be reached. Any URL outside that prefix is refused.
    if (test) {
        std::string prefix = UpdateServerPrefix();
        if (!StartsWith(url, prefix)) return false;
        effective = Utf8FromWide(ctx.testBase) + std::string(url.substr(prefix.size()));
    }
    std::wstring wide = WideFromUtf8(effective);
    // An embedded NUL would cut short the C-string host and path passed to WinHTTP, so such a URL
    // is refused.
    if (wide.find(L'\0') != std::wstring::npos) return false;
    std::vector<wchar_t> host(256), path(2048);
    URL_COMPONENTS c{};
    c.dwStructSize = sizeof c;
    c.lpszHostName = host.data();
    c.dwHostNameLength = static_cast<DWORD>(host.size());
    c.lpszUrlPath = path.data();
    c.dwUrlPathLength = static_cast<DWORD>(path.size());
    if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &c)) return false;
    UrlParts read;
    read.secure = c.nScheme == INTERNET_SCHEME_HTTPS;
    read.host.assign(host.data(), c.dwHostNameLength);
    read.path.assign(path.data(), c.dwUrlPathLength);
    read.port = c.nPort;
    // Test mode accepts only plain HTTP to 127.0.0.1. Production accepts only HTTPS to the build's
    // update host, compared ordinally and without regard to case.
    if (test) {
        if (read.secure || read.host != L"127.0.0.1") return false;
    } else {
        std::wstring expected = WideFromUtf8(kUpdateHost);
        if (!read.secure || CompareStringOrdinal(read.host.c_str(), -1, expected.c_str(), -1, TRUE) !=
                                CSTR_EQUAL)
            return false;
    }
    parts = read;
    return true;
}

int HttpGet(const Ctx& ctx, std::string_view url, uint64_t limit, const ChunkSink& sink) {
    UrlParts parts;
    if (!ResolveUpdateUrl(ctx, url, parts)) return kHttpNetError;
    std::wstring agent = L"Quillmere/" + ctx.currentVersion;
    bool test = !ctx.testBase.empty();
    UniqueWinHttp session;
    if (test) {
        session.reset(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0));
    } else {
        session.reset(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        // If automatic proxy discovery can't open a session, the configured default proxy is
        // tried.
        if (!session)
            session.reset(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    }
    if (!session) return kHttpNetError;
    // The timeouts are 10 s to resolve, 10 s to connect, 15 s to send and 30 s to receive.
    WinHttpSetTimeouts(session.get(), 10000, 10000, 15000, 30000);
    UniqueWinHttp connection(WinHttpConnect(session.get(), parts.host.c_str(), parts.port, 0));
    if (!connection) return kHttpNetError;
    // WINHTTP_FLAG_REFRESH asks that no cached copy be served.
    DWORD flags = WINHTTP_FLAG_REFRESH | (parts.secure ? WINHTTP_FLAG_SECURE : 0);
    UniqueWinHttp request(WinHttpOpenRequest(connection.get(), L"GET", parts.path.c_str(), nullptr,
                                             WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!request) return kHttpNetError;
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                            0) ||
        !WinHttpReceiveResponse(request.get(), nullptr))
        return kHttpNetError;
    DWORD status = 0;
    DWORD statusSize = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX))
        status = 0;
    // An unreadable status counts as 0 and so as a bad status; only 404 is told apart from other
    // statuses.
    if (status == 404) return kHttpNotFound;
    if (status != 200) return kHttpBadStatus;
    std::vector<unsigned char> buffer(kChunkBytes);
    uint64_t total = 0;
    for (;;) {
        // The stop event is polled before each read, so a stop takes effect within one chunk.
        if (ctx.stopEvent && WaitForSingleObject(ctx.stopEvent, 0) == WAIT_OBJECT_0) return kHttpStopped;
        DWORD got = 0;
        if (!WinHttpReadData(request.get(), buffer.data(), kChunkBytes, &got)) return kHttpNetError;
        if (got == 0) return kHttpComplete;
        total += got;
        // The limit is checked before the sink sees the chunk. With a limit of 1000 and two
        // 600-byte chunks, the second brings the total to 1200, so only the first reaches the
        // sink.
        if (total > limit) return kHttpTooLong;
        if (!sink(buffer.data(), got)) return kHttpSinkRefused;
    }
}

Result CheckOnce(const Ctx& ctx, std::wstring& detail, bool force) {
    // The update folder must exist before checked.txt or any download file is read or written.
    CreateFolderTree(ctx.updateFolder);
    uint64_t now = NowUnixSeconds();
    std::wstring checkedPath = UpdateFilePath(ctx, L"checked.txt");
    std::string checked;
    if (!force && ReadSmallFile(checkedPath, kUpdateFileLimit, checked)) {
        if (std::optional<uint64_t> minutes = ThrottleMinutes(checked, now)) {
            detail = L"上次检查在 " + WideFromUtf8(DecimalText(*minutes)) + L" 分钟前";
            return Result::Throttled;
        }
    }

    std::string body;
    ManifestFetchVerdict fetched = JudgeManifestFetch(
        HttpGet(ctx, UpdateManifestUrl(), kUpdateFileLimit, [&body](const unsigned char* data, uint32_t count) {
            body.append(reinterpret_cast<const char*>(data), count);
            return true;
        }));
    // Answers that count as a fetch write the check time, so the next six hours are throttled; a
    // stop or a failed exchange does not.
    if (fetched.startsThrottle) WriteFileAtomic(checkedPath, DecimalText(now) + "\n");
    if (fetched.result) return *fetched.result;

    // Three leading bytes are dropped when the body starts with them, so parsing sees the text
    // after them.
    if (body.size() > 2 && body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.erase(0, 3);
    Manifest manifest;
    if (!ParseManifest(body, manifest)) return Result::BadManifest;
    std::optional<std::string> signature = DecodeBase64(manifest.signature);
    // The signature is checked over text rebuilt from the parsed manifest fields.
    if (!signature || !VerifyManifestSignature(BuildSignedText(manifest), *signature))
        return Result::BadSignature;

    std::optional<InstallAttempts> attempts;
    if (InstallAttempts read; ReadAttempts(ctx, read.version, read.count)) attempts = read;
    std::optional<PendingInstall> pending;
    if (PendingInstall read; ReadPending(ctx, read)) pending = read;
    ManifestDecision decision =
        DecideOnManifest(manifest, UpdateDownloadPrefix(), ctx.currentVersion, attempts, pending);
    if (!decision.detail.empty()) detail = decision.detail;
    if (decision.action == ManifestAction::Report) return decision.result;
    // If the pending file no longer verifies, control falls through and the file is downloaded
    // again.
    if (decision.action == ManifestAction::VerifyPending && VerifyPendingFile(ctx, *pending))
        return Result::AlreadyHave;

    std::wstring target = UpdateFilePath(ctx, WideFromUtf8(decision.fileName));
    std::wstring part = target + L".part";
    // CREATE_ALWAYS truncates any leftover ".part" file, and share mode 0 keeps others from
    // opening it while it is being written.
    UniqueHandle file(CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Result::NetError;
    WriteAndHashChunk sink{file.get()};
    // manifest.size serves as the byte limit, so a server that sends more is stopped as soon as
    // the total passes it.
    int code = HttpGet(ctx, manifest.url, manifest.size,
                       [&sink](const unsigned char* data, uint32_t count) { return sink(data, count); });
    if (sink.writeOk) FlushFileBuffers(file.get());
    // The handle is closed before the file is moved or deleted.
    file.reset();

    DownloadVerdict verdict = JudgeDownload(code, sink.writeOk, sink.bytes, sink.hasher.Finish(), manifest);
    if (verdict.result != Result::Downloaded) {
        DeleteFileW(part.c_str());
        detail += verdict.detailSuffix;
        return verdict.result;
    }
    if (!MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(part.c_str());
        return Result::NetError;
    }
    // The older pending installer is deleted only after the new one has its final name.
    if (!decision.replacedInstaller.empty())
        DeleteFileW(UpdateFilePath(ctx, WideFromUtf8(decision.replacedInstaller)).c_str());
    // pending.txt is written last, holding the version, file name, size and hash on four lines, so
    // it only names a file that passed both checks.
    WriteFileAtomic(UpdateFilePath(ctx, L"pending.txt"), manifest.version + "\n" + decision.fileName + "\n" +
                                                             DecimalText(manifest.size) + "\n" +
                                                             manifest.sha256 + "\n");
    return Result::Downloaded;
}
