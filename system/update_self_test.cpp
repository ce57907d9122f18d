// "--updatetest" mode folder [--current version] [--port number]: one step of the
// updater against the given folder, optionally against a local test server, with
// its decision written to result.txt there. Starts nothing and shows nothing.
#include <windows.h>

#include <string>

#include "base/utf8.h"
#include "system/update_check.h"
#include "system/update_files.h"
#include "system/updater.h"

namespace {

// Exit code for an unusable command line. 0 means result.txt was written, and 1 means writing it
// failed.
constexpr int kBadArguments = 2;

bool SameText(const std::wstring& a, const wchar_t* b) {
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

// The value after the first argument equal to the option that has one.
std::wstring OptionValue(int argc, wchar_t** argv, const wchar_t* name) {
    // The comparison ignores case and the first match wins. An option given as the last argument
    // has no value and yields empty.
    for (int i = 0; i + 1 < argc; ++i) {
        if (SameText(argv[i], name)) return argv[i + 1];
    }
    return {};
}

// 1..65535 in decimal digits only; 0 when anything else.
unsigned ParsePort(const std::wstring& text) {
    // At most five digits keeps value under 100000, so the accumulation cannot overflow before the
    // range test. "0" and "00000" give 0, which the caller refuses.
    if (text.empty() || text.size() > 5) return 0;
    unsigned value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return 0;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    return value <= 65535 ? value : 0;
}

}  // namespace

int RunUpdateSelfTest(int argc, wchar_t** argv) {
    // argv[2] is the mode and argv[3] the folder; argv[1] is not read here.
    if (argc < 4 || !argv) return kBadArguments;
    std::wstring mode = argv[2];
    std::wstring folder = argv[3];
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    if (folder.empty()) return kBadArguments;

    Ctx ctx;
    ctx.updateFolder = folder;
    std::wstring current = OptionValue(argc, argv, L"--current");
    if (!current.empty()) ctx.currentVersion = current;
    std::wstring port = OptionValue(argc, argv, L"--port");
    if (!port.empty()) {
        unsigned number = ParsePort(port);
        if (number == 0) return kBadArguments;
        ctx.testBase = L"http://127.0.0.1:" + port.substr(port.find_first_not_of(L'0')) + L"/";
    }
    bool check = SameText(mode, L"check");
    if (!check && !SameText(mode, L"startup") && !SameText(mode, L"exit")) return kBadArguments;
    // check is refused without --port; startup and exit run without a test server.
    if (check && ctx.testBase.empty()) return kBadArguments;
    CreateFolderTree(folder);

    std::string text;
    if (check) {
        SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
        std::wstring detail;
        Result result = CheckOnce(ctx, detail, false);
        SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_END);
        text = std::string(ResultWord(result)) + "\n" + Utf8FromWide(detail) + "\n";
    } else if (SameText(mode, L"startup")) {
        std::wstring detail;
        StartupOutcome outcome = ReconcileUpdateFolder(ctx, detail);
        text = std::string(StartupOutcomeWord(outcome)) + "\n" + Utf8FromWide(detail) + "\n";
    } else {
        std::wstring path, reason;
        // nullptr is passed for the handle. The exit step still verifies the installer and records
        // an attempt in attempts.txt, but it holds nothing open and starts nothing. result.txt
        // then gets "launch", the command line and the reason.
        if (PreparePendingInstall(ctx, path, reason, nullptr))
            text = "launch\n" + Utf8FromWide(path) + " --quiet --update\n" + Utf8FromWide(reason) + "\n";
        else
            text = "none\n" + Utf8FromWide(reason) + "\n";
    }
    // result.txt is itself replaced atomically, so a reader sees either the old decision or the
    // whole new one.
    return WriteFileAtomic(UpdateFilePath(ctx, L"result.txt"), text) ? 0 : 1;
}
