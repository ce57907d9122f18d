// The viewer process seen from outside: exit codes of the command line, the main
// window a start without a path shows (the library), the timing log of start-up, the view
// settings written at close and read at the next start, and the single-instance
// hand-off by WM_COPYDATA.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 10000;
constexpr ULONG_PTR kHandOffTag = 0x5145;

// Fixture for every viewer test, with a fresh QeSandbox per test. SetUp stops the test before its
// body runs if the sandbox folders are missing or another viewer is already open. An already open
// viewer would take the hand-off of a second start and would be counted by the window counts
// below, which search all processes.
class ViewerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok()) << "could not create the test's temporary folders";
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
    }

    // Starts qe.exe in the sandbox and waits for its visible main window.
    void StartViewer(ChildProcess& child, const std::vector<std::wstring>& args,
                     const std::vector<EnvChange>& env, HWND* hwnd) {
        *hwnd = nullptr;
        // The window handle is cleared first, so a caller that continues after a failed start sees
        // null rather than a stale handle.
        std::wstring error;
        // ASSERTs here end only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
        // the whole test.
        ASSERT_TRUE(child.Start(box_.Viewer(args, env), &error)) << Narrow(error);
        *hwnd = WaitForWindow(child, kViewerClass, kWindowTimeoutMs, &error);
        ASSERT_NE(*hwnd, nullptr) << "expected qe.exe to show its main window: " << Narrow(error);
    }

    // Closes the window the way the system's close button does and expects a clean exit.
    void CloseViewer(ChildProcess& child, HWND hwnd) {
        // The message is posted, not sent, so this returns at once; the exit is then observed
        // through WaitForExit.
        ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0)) << "PostMessageW(WM_CLOSE) failed";
        ExitResult exit = child.WaitForExit(kExitTimeoutMs);
        ASSERT_TRUE(exit.exited) << "expected qe.exe to exit after WM_CLOSE; still running after "
                                 << kExitTimeoutMs << " ms (terminated)";
        // Only checked once the process has exited, because the code of a running process means
        // nothing.
        EXPECT_EQ(exit.code, 0u) << "expected exit code 0 after the window was closed";
    }

    // Sandbox owned by each test; settings.ini, the timing log and the launch command all come
    // from it, so tests cannot see each other's files.
    QeSandbox box_;
};

// ---------------------------------------------------------------------------
// Command line

struct ExitCase {
    // Arguments after the program name, the exit code each start must give, and the rule text
    // reused in every failure message.
    std::vector<std::wstring> args;
    DWORD expected;
    const char* rule;
};

// None of these starts should show a window. The 5 s wait is shorter than kExitTimeoutMs because a
// switch is expected to exit without a window.
TEST_F(ViewerTest, SwitchesExitWithTheirCodesWithoutAWindow) {
    const ExitCase cases[] = {
        {{L"--nosuch"}, 1, "an unknown argument beginning with \"--\" exits with 1"},
        {{L"--"}, 1, "\"--\" alone is a misspelt switch and exits with 1"},
        {{L"--bench"}, 1, "\"--bench\" needs 3 arguments counting the program; too few falls to the \"--\" rule: 1"},
        {{L"--CropTest", L"C:\\no-such-folder\\report.txt"}, 2,
         "switches ignore case: \"--CropTest\" runs the crop self-test, whose report cannot be written: 2"},
    };
    for (const ExitCase& c : cases) {
        std::wstring shown;
        // Joins the arguments with leading spaces, so the trace reads, for example, "qe.exe
        // --CropTest C:\no-such-folder\report.txt".
        for (const std::wstring& a : c.args) shown += L" " + a;
        SCOPED_TRACE("qe.exe" + Narrow(shown));
        ChildProcess child;
        std::wstring error;
        ASSERT_TRUE(child.Start(box_.Viewer(c.args), &error)) << Narrow(error);
        ExitResult exit = child.WaitForExit(5000);
        // Looked up after the wait, so a start that failed to exit is reported together with
        // whether it had opened a viewer window.
        bool hadWindow = !TopLevelWindows(kViewerClass, child.pid()).empty();
        ASSERT_TRUE(exit.exited) << "expected a quick exit with code " << c.expected << " (" << c.rule
                                 << "); still running after 5 s" << (hadWindow ? " with a viewer window" : "");
        EXPECT_EQ(exit.code, c.expected) << c.rule;
    }
}

// A single hyphen is not read as a switch: "-x" is taken as a path. The viewer then shows the
// plain "Quillmere" title instead of the library title that a start without a path gives.
TEST_F(ViewerTest, SingleHyphenArgumentIsAPathAndOpensTheViewer) {
    ChildProcess viewer;
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewer(viewer, {L"-x"}, {}, &hwnd));
    EXPECT_EQ(ReadWindowState(hwnd).title, L"Quillmere");
    CloseViewer(viewer, hwnd);
}

// ---------------------------------------------------------------------------
// Start without a path: window, timing log, settings at close

struct LogLine {
    // One string per capture group of the timing-log line, in the same order as the five groups.
    std::string name, file, value, flag, image;
};

// Strips a leading byte-order mark, splits the rest on CR LF, and matches each line against the
// whole shape. A line that does not match is reported as a failure and left out of the result, so
// the caller sees only well-formed events.
std::vector<LogLine> ParseTimingLog(const std::string& bytes) {
    // The value must have exactly one decimal digit and may be negative. "-0.5" and "612.0" match,
    // while "612" and "1.25" do not. The file field may be empty but may not hold a comma.
    static const std::regex shape(R"(^([A-Za-z_]+),([^,]*),(-?[0-9]+\.[0-9]),(hit|miss),(preview|sharp)$)");
    // rfind with position 0 is a starts-with test; the 3-byte mark is dropped only when the log
    // begins with it.
    std::string body = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
    bool badEnding = false;
    std::vector<LogLine> lines;
    for (const std::string& line : SplitCrLfLines(body, &badEnding)) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, shape))
            << "timing-log line \"" << line << "\" is not name,file,%.1f,hit|miss,preview|sharp";
        // A successful match has six entries (the whole line plus five groups). A failed
        // regex_match leaves m empty, so that line is skipped.
        if (m.size() == 6) lines.push_back({m[1], m[2], m[3], m[4], m[5]});
    }
    EXPECT_FALSE(badEnding) << "every timing-log line must end with CR LF";
    return lines;
}

// Returns the first line with this event name, or null. The pointer points into lines and is valid
// only while that vector is alive and unchanged.
const LogLine* FindEvent(const std::vector<LogLine>& lines, const std::string& name) {
    auto it = std::find_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.name == name; });
    return it == lines.end() ? nullptr : &*it;
}

TEST_F(ViewerTest, StartWithoutPathShowsNormalWindowLogsStartUpAndSavesViewSettingsAtClose) {
    ChildProcess viewer;
    HWND hwnd = nullptr;
    // QE_LOG set to 1 turns the timing log on for this start only.
    ASSERT_NO_FATAL_FAILURE(StartViewer(viewer, {}, {{L"QE_LOG", L"1"}}, &hwnd));

    WindowState s = ReadWindowState(hwnd);
    EXPECT_EQ(s.className, L"Velisk");
    // The library's title, in whichever UI language the system gives.
    const std::wstring libraryTitles[] = {L"图库 - Quillmere", L"Library - Quillmere", L"圖庫 - Quillmere"};
    EXPECT_NE(std::find(std::begin(libraryTitles), std::end(libraryTitles), s.title), std::end(libraryTitles))
        << "a start without a path shows the library, not \"" << Narrow(s.title) << "\"";
    // 1280 × 800 is the size of a first start, since the fresh sandbox holds no saved view
    // settings.
    EXPECT_EQ(Width(s.windowRect), 1280) << "window " << Narrow(RectText(s.windowRect));
    EXPECT_EQ(Height(s.windowRect), 800) << "window " << Narrow(RectText(s.windowRect));
    EXPECT_TRUE(s.visible);
    EXPECT_FALSE(s.zoomed) << "a first start without a path shows a normal window, not a maximised one";
    EXPECT_FALSE(s.iconic);
    // A window exactly covering its monitor counts as full screen, whatever its style bits say.
    EXPECT_FALSE(SameRect(s.windowRect, s.monitorRect)) << "a start without a path never starts in full screen";
    EXPECT_EQ(s.style & WS_POPUP, 0) << "full screen's popup style on a start without a path";
    EXPECT_EQ(s.style & WS_CAPTION, WS_CAPTION) << "a normal window keeps the caption style bits";

    std::optional<ClientPixels> pixels = CaptureClient(hwnd);
    ASSERT_TRUE(pixels.has_value()) << "could not read the client area";
    EXPECT_LT(MeanLuma(*pixels), 80.0) << "expected a dark client area";

    // The Direct2D switch comes about 600 ms after start-up.
    std::optional<std::string> log = WaitForFile(box_.TimingLogPath(), 5000, [](const std::string& b) {
        // The event must follow a CR LF, so the wait ends only when a t_gpu line starts after an
        // earlier line. The file is re-read until this holds or 5000 ms pass.
        return b.find("\r\nt_gpu,") != std::string::npos;
    });
    ASSERT_TRUE(log.has_value()) << "expected qe-log.csv in the TMP folder when QE_LOG is set";
    EXPECT_EQ(log->rfind("\xEF\xBB\xBF", 0), 0u) << "a new timing log starts with the UTF-8 byte-order mark";
    std::vector<LogLine> lines = ParseTimingLog(*log);
    // These events must appear in this relative order; other events may lie between them.
    const std::vector<std::string> order = {"decode_threads", "t_listed", "t_fullscreen", "software_render", "t_gpu"};
    // Index just past the last event found. Each search starts there, so a later event can only be
    // found after the earlier ones.
    size_t at = 0;
    for (const std::string& name : order) {
        // std::min keeps the start iterator within the vector. A missing event does not move the
        // index, so the next event is searched from the same place.
        auto it = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(std::min(at, lines.size())), lines.end(),
                               [&](const LogLine& l) { return l.name == name; });
        EXPECT_NE(it, lines.end()) << "expected the event \"" << name << "\" after the ones before it in: " << *log;
        if (it == lines.end()) continue;
        // Example: if t_listed is found at index 1, the search for t_fullscreen starts at index 2.
        at = static_cast<size_t>(it - lines.begin()) + 1;
        EXPECT_EQ(it->file, "") << name << ": no photo is open, so the file name is empty";
        EXPECT_EQ(it->flag, "miss") << name;
        EXPECT_EQ(it->image, "sharp") << name << ": no provisional image is on screen";
    }
    if (const LogLine* threads = FindEvent(lines, "decode_threads")) {
        EXPECT_TRUE(threads->value == "1.0" || threads->value == "2.0" || threads->value == "3.0")
            << "decode_threads is 1 to 3, got " << threads->value;
    }
    if (const LogLine* software = FindEvent(lines, "software_render")) {
        EXPECT_TRUE(software->value == "0.0" || software->value == "1.0") << software->value;
    }
    const LogLine* listed = FindEvent(lines, "t_listed");
    const LogLine* shown = FindEvent(lines, "t_fullscreen");
    const LogLine* gpu = FindEvent(lines, "t_gpu");
    // The times are compared only when all three events were found, and must not decrease from
    // listing to showing to the GPU switch.
    if (listed && shown && gpu) {
        EXPECT_LE(std::atof(listed->value.c_str()), std::atof(shown->value.c_str()));
        EXPECT_LE(std::atof(shown->value.c_str()), std::atof(gpu->value.c_str()));
    }

    // Read before closing, because the expected [view] values below must equal the rectangle the
    // window had when it was closed.
    RECT atClose{};
    GetWindowRect(hwnd, &atClose);
    ASSERT_NO_FATAL_FAILURE(CloseViewer(viewer, hwnd));

    std::optional<std::string> ini = ReadFileBytes(box_.SettingsPath());
    ASSERT_TRUE(ini.has_value()) << "expected settings.ini in the QE_DATADIR folder after the window closed";
    // The pairs come back in file order, so the vector comparison below checks both the values and
    // the key order.
    std::vector<std::pair<std::string, std::string>> view = IniSection(*ini, "view");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"fullscreen", "0"},
        {"infoPanel", "0"},
        {"colorManagement", "1"},
        {"sortByTime", "0"},
        {"maximized", "0"},
        {"left", std::to_string(atClose.left)},
        {"top", std::to_string(atClose.top)},
        {"right", std::to_string(atClose.right)},
        {"bottom", std::to_string(atClose.bottom)},
        {"editExpanded", "1"},  // the default -1 stands for "first section only", and the mask is stored
    };
    EXPECT_EQ(view, expected) << "the [view] section, keys in this order, after a windowed run; file:\n" << *ini;
    // Saved through a copy moved over the file: no copy is left beside it.
    EXPECT_EQ(GetFileAttributesW((box_.SettingsPath() + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ViewerTest, NextStartReopensAtTheSavedRectangle) {
    // The rectangle runs from (137, 91) to (1237, 791), which is 1100 × 700. Its size differs from
    // the 1280 × 800 default, so a reopen at the default size cannot pass by chance.
    const RECT moved{137, 91, 137 + 1100, 91 + 700};
    {
        ChildProcess viewer;
        HWND hwnd = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartViewer(viewer, {}, {}, &hwnd));
        ASSERT_TRUE(SetWindowPos(hwnd, nullptr, moved.left, moved.top, Width(moved), Height(moved),
                                 SWP_NOZORDER | SWP_NOACTIVATE));
        RECT now{};
        // Polls at most 40 × 50 ms = 2 s until GetWindowRect reports the requested rectangle.
        for (int i = 0; i < 40 && !(GetWindowRect(hwnd, &now) && SameRect(now, moved)); ++i) Sleep(50);  // paced; the place decides
        ASSERT_TRUE(SameRect(now, moved)) << "the window did not move; it is at " << Narrow(RectText(now));
        ASSERT_NO_FATAL_FAILURE(CloseViewer(viewer, hwnd));
    }
    std::vector<std::pair<std::string, std::string>> view =
        IniSection(ReadFileBytes(box_.SettingsPath()).value_or(""), "view");
    auto value = [&](const std::string& key) {
        for (const auto& [k, v] : view) {
            if (k == key) return v;
        }
        return std::string("<missing>");
    };
    EXPECT_EQ(value("left"), std::to_string(moved.left));
    EXPECT_EQ(value("top"), std::to_string(moved.top));
    EXPECT_EQ(value("right"), std::to_string(moved.right));
    EXPECT_EQ(value("bottom"), std::to_string(moved.bottom));

    // This start uses the same sandbox, so it reads the settings.ini that the first run wrote at
    // close.
    ChildProcess again;
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewer(again, {}, {}, &hwnd));
    WindowState s = ReadWindowState(hwnd);
    EXPECT_TRUE(SameRect(s.windowRect, moved))
        << "expected the saved rectangle " << Narrow(RectText(moved)) << ", got " << Narrow(RectText(s.windowRect));
    EXPECT_FALSE(s.zoomed);
    CloseViewer(again, hwnd);
}

// ---------------------------------------------------------------------------
// Single instance

TEST_F(ViewerTest, SecondStartHandsOverAndExitsWithoutAWindow) {
    ChildProcess first;
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewer(first, {}, {}, &hwnd));

    struct SecondCase {
        std::vector<std::wstring> args;
        const char* what;
    };
    // The folder case passes the sandbox root, an existing folder. The other case passes nothing,
    // so both kinds of command line must be handed over.
    const SecondCase cases[] = {
        {{box_.root().path()}, "second start with a folder path"},
        {{}, "second start without a path"},
    };
    for (const SecondCase& c : cases) {
        SCOPED_TRACE(c.what);
        ChildProcess second;
        std::wstring error;
        ASSERT_TRUE(second.Start(box_.Viewer(c.args), &error)) << Narrow(error);
        ExitResult exit = second.WaitForExit(5000);
        EXPECT_TRUE(exit.exited) << "expected the second process to hand over and exit; still running after 5 s";
        EXPECT_EQ(exit.code, 0u) << "a hand-off to a running viewer exits with 0";
        // Process id 0 counts viewer windows of every process, so a window opened by the second
        // start would make the count two.
        std::vector<HWND> windows = TopLevelWindows(kViewerClass, 0);
        EXPECT_EQ(windows.size(), 1u) << "expected only the first viewer's window";
        EXPECT_TRUE(first.Running()) << "the first viewer must survive the hand-off";
    }
    CloseViewer(first, hwnd);
}

TEST_F(ViewerTest, QeMultiEvenEmptyLetsEveryStartOpenItsOwnWindow) {
    ChildProcess first;
    HWND firstWindow = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewer(first, {}, {}, &firstWindow));
    // Only the second start sets it: its own environment decides. Without a path,
    // so the check does not depend on how a path opens (full screen).
    ChildProcess second;
    HWND secondWindow = nullptr;
    // QE_MULTI is set to an empty value: being set at all is what counts, not its value.
    ASSERT_NO_FATAL_FAILURE(StartViewer(second, {}, {{L"QE_MULTI", L""}}, &secondWindow));
    EXPECT_EQ(TopLevelWindows(kViewerClass, 0).size(), 2u) << "expected two viewer windows with QE_MULTI set";
    // Each viewer is closed separately; both must exit with code 0.
    CloseViewer(second, secondWindow);
    CloseViewer(first, firstWindow);
}

// ---------------------------------------------------------------------------
// WM_COPYDATA hand-off record

struct CopyCase {
    const char* what;
    ULONG_PTR tag;
    // The buffer is sent as given; no terminator is added to it.
    std::vector<wchar_t> units;  // the buffer sent
    DWORD bytes;                 // cbData
    bool accepted;
};

// Copies the characters without adding a terminator. std::wstring(L"a", 2) already holds the
// literal's NUL, so it yields {'a', NUL}.
std::vector<wchar_t> Units(const std::wstring& text) { return std::vector<wchar_t>(text.begin(), text.end()); }

// length counts the units before the NUL, including the leading "C:\". Example: PathOfLength(5)
// gives "C:\aa" plus NUL, which is 6 units.
std::vector<wchar_t> PathOfLength(size_t length) {
    std::wstring path = L"C:\\";
    path.resize(length, L'a');
    path.push_back(L'\0');
    return Units(path);
}

TEST_F(ViewerTest, CopyDataAcceptsOnlyATaggedNulTerminatedPathOfOneTo32767Units) {
    ChildProcess viewer;
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewer(viewer, {}, {}, &hwnd));

    // The longest accepted record is 32768 units (65536 bytes). One more unit is refused.
    std::vector<wchar_t> longest = PathOfLength(32767);
    std::vector<wchar_t> tooLong = PathOfLength(32768);
    std::wstring folder = box_.root().path();
    // Traces: "no final NUL" sends 4 bytes, which is 2 units, ending in 'b'. The empty path is a
    // lone NUL with nothing before it. The odd case sends 5 bytes, which divides down to 2 units,
    // 'a' then NUL, so the trailing 'x' is never looked at. The wide tag differs from kHandOffTag
    // only in bit 32.
    const CopyCase cases[] = {
        // Refused first, so an accepted path cannot change what a refusal sees.
        {"wrong tag", 0x5146, Units(std::wstring(L"a", 2)), 4, false},
        {"tag compared over the whole pointer width", (ULONG_PTR{1} << 32) | kHandOffTag,
         Units(std::wstring(L"a", 2)), 4, false},
        {"no final NUL", kHandOffTag, Units(L"ab"), 4, false},
        {"empty path: cbData 2 with one NUL", kHandOffTag, Units(std::wstring(1, L'\0')), 2, false},
        {"no data at all", kHandOffTag, {}, 0, false},
        {"32768 units plus NUL is too long", kHandOffTag, tooLong, static_cast<DWORD>(tooLong.size() * 2), false},
        {"one-unit path", kHandOffTag, Units(std::wstring(L"a", 2)), 4, true},
        {"odd cbData is divided down", kHandOffTag, Units(std::wstring(L"a\0x", 3)), 5, true},
        {"32767 units plus NUL", kHandOffTag, longest, static_cast<DWORD>(longest.size() * 2), true},
        {"an existing folder", kHandOffTag, Units(folder + L'\0'), static_cast<DWORD>((folder.size() + 1) * 2), true},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<LRESULT> result =
            SendCopyData(hwnd, c.tag, c.units.empty() ? nullptr : c.units.data(), c.bytes, 5000);
        // An empty result means the send failed or the 5000 ms timeout ran out; the outcome of
        // that case is then unknown.
        ASSERT_TRUE(result.has_value()) << "SendMessageTimeoutW(WM_COPYDATA) failed or timed out";
        EXPECT_EQ(*result, c.accepted ? TRUE : FALSE)
            << "expected the hand-off record to be " << (c.accepted ? "accepted (TRUE)" : "refused (FALSE)");
        // A fatal check after every record, so no later case is sent to a viewer that has ended.
        ASSERT_TRUE(viewer.Running()) << "the viewer ended while handling the record";
    }
    CloseViewer(viewer, hwnd);
}

}  // namespace
