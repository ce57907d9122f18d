#include "viewer/timing_log.h"

#include <windows.h>

#include <mutex>

#include "base/number_format.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "base/utf8.h"
#include "viewer/app_state.h"

std::string FormatTimingLine(const std::string& name, const std::wstring& fileName, double value,
                             bool hit, bool preview) {
    return name + "," + Utf8FromWide(fileName) + "," + FixedText(value, 1) + "," + (hit ? "hit" : "miss") + "," +
           (preview ? "preview" : "sharp") + "\r\n";
}

namespace {

// Opened once per process; stays closed when QE_LOG is unset or the file fails.
HANDLE TimingLogFile() {
    static UniqueHandle file = [] {
        if (GetEnvironmentVariableW(L"QE_LOG", nullptr, 0) == 0 &&
            GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return UniqueHandle();
        }
        wchar_t temp[1040] = {};
        DWORD n = GetTempPathW(1040, temp);
        if (n == 0 || n >= 1040) return UniqueHandle();
        std::wstring path = std::wstring(temp) + L"qe-log.csv";
        UniqueHandle h(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER size{};
        if (h && GetFileSizeEx(h.get(), &size) && size.QuadPart == 0) {
            DWORD written = 0;
            WriteFile(h.get(), "\xEF\xBB\xBF", 3, &written, nullptr);  // a new UTF-8 file starts with a BOM
        }
        return h;
    }();
    return file.get();
}

std::wstring CurrentFileName() {
    const AppState& app = App();
    if (app.list.current < 0 || app.list.current >= static_cast<int>(app.list.photos.size())) return {};
    return FileNameOf(app.list.photos[app.list.current].path);
}

}  // namespace

void LogEvent(const char* name, double value, bool flag) {
    HANDLE file = TimingLogFile();
    if (!file) return;
    const AppState& app = App();
    bool preview = app.shown.image && app.shown.image->needsSharp;
    std::string line = FormatTimingLine(name, CurrentFileName(), value, flag, preview);
    DWORD written = 0;
    // Readers (the benchmark scripts) see a written line at once; forcing it to
    // the disk as well cost milliseconds a line, which the logged frames then measured.
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
