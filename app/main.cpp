// The viewer process: runs a command-line switch, hands a path to a running
// viewer, or becomes the viewer itself and runs until its window closes.
#include <windows.h>
#include <d2d1_1.h>
#include <dwrite.h>
#include <imm.h>
#include <objbase.h>
#include <shellapi.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "app/command_line.h"
#include "app/effect_events.h"
#include "app/hud.h"
#include "i18n/ui_language.h"
#include "app/main_window.h"
#include "app/message_loop.h"
#include "base/messages.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "app/switches.h"
#include "ui/folder_picker.h"
#include "base/scoped_win.h"
#include "app/window_chrome.h"
#include "edit/panel/edit_panel.h"
#include "library/index/file_tracker.h"
#include "library/window/library_window.h"
#include "photo/catalog.h"
#include "photo/data_dirs.h"
#include "photo/color_management.h"
#include "system/updater.h"
#include "viewer/app_state.h"
#include "viewer/folder_watch.h"
#include "viewer/navigation.h"
#include "viewer/shell_commands.h"
#include "viewer/timing_log.h"
#include "viewer/undo_log.h"
#include "viewer/view_settings.h"
#include "viewer/view_transform.h"

namespace {

// How long the exit waits for the warm-up and the effect renderer's probe
// together: longer than the probe takes even under a software rasterizer,
// short enough that a hung driver does not keep a closed window's process
// (and the single-instance mutex) alive for long.
constexpr std::chrono::milliseconds kDriverWaitAtExit{5000};

// Restores the saved normal rectangle while the window is still hidden, only when
// it is a real rectangle on a connected monitor.
void RestoreSavedPlacement(HWND window, const ViewSettings& settings) {
    RECT saved{settings.left, settings.top, settings.right, settings.bottom};
    if (saved.right <= saved.left || saved.bottom <= saved.top) return;
    if (!MonitorFromRect(&saved, MONITOR_DEFAULTTONULL)) return;
    WINDOWPLACEMENT placement{sizeof(WINDOWPLACEMENT)};
    placement.flags = 0;
    placement.showCmd = 0;
    placement.rcNormalPosition = saved;
    SetWindowPlacement(window, &placement);
}

int RunViewer(HINSTANCE instance, const std::wstring& path, UniqueHandle mutex, ScopedComInit com) {
    AppState& app = App();
    D2D1_FACTORY_OPTIONS options{};
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), &options,
                      reinterpret_cast<void**>(app.d2dFactory.GetAddressOf()));
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                        reinterpret_cast<IUnknown**>(app.dwriteFactory.GetAddressOf()));
    // Integration tests answer the folder picker through this variable: the
    // system dialog cannot be driven from outside the process.
    wchar_t picked[1040] = {};
    const DWORD pickedLength = GetEnvironmentVariableW(L"QE_PICKED_FOLDER", picked, 1040);
    if (pickedLength > 0 && pickedLength < 1040) SetPickedFolderForTesting(std::wstring(picked, pickedLength));
    RegisterMainWindowClass(instance);
    app.hwnd = CreateMainWindow(instance);
    if (!app.hwnd) return 1;
    SetEffectEventWindow(app.hwnd);
    ApplyWindowFrame(app.hwnd);
    DragAcceptFiles(app.hwnd, TRUE);
    ImmAssociateContextEx(app.hwnd, nullptr, 0);
    LoadUndoLog();
    app.dpiScale = GetDpiForWindow(app.hwnd) / 96.0f;
    CreateIconTextFormats();
    TheCatalog().Load();
    StartFileTracker(app.hwnd);
    RefreshDisplayProfile();
    EnableDarkMenus();
    ViewSettings settings = LoadViewSettings(SettingsIniPath());
    SetColorManagement(settings.colorManagement);
    SetEditExpandedMask(settings.editExpanded);
    app.animation.infoPanel = settings.infoPanel;
    app.animation.infoPanelT = settings.infoPanel ? 1.0 : 0.0;
    RestoreSavedPlacement(app.hwnd, settings);
    SizeU32 monitor = MonitorSize();
    int threads = DecodeThreadCount(std::thread::hardware_concurrency(),
                                    !path.empty() && DriveHasSeekPenalty(path));
    LogEvent("decode_threads", threads, false);
    app.decodePool.Start(app.hwnd, monitor.width, monitor.height, 16384, threads);
    app.decodePoolStarted = true;
    app.decodePool.SetThumbSize(static_cast<uint32_t>(std::lround(FilmstripThumbHeight())));
    app.lastActivityMs = NowMs();
    ConnectPhotoListView();
    if (!path.empty()) {
        // Neighbours and strip thumbnails wait until the photo asked for is on screen.
        app.decodePool.HoldPrefetch();
        OpenPath(path);
    } else {
        ShowLibrary();
    }
    LogEvent("t_listed", NowMs() - app.startMs, false);

    // The warm-up only loads the driver early; a thread that cannot start changes nothing.
    ProbeThread warmUp;
    warmUp.Start(WarmUpDriverHangsForTesting() ? WarmUpWithHungDriver : WarmUpD3D11Thread);

    if (settings.fullscreen && !path.empty()) {
        ToggleFullscreen(true);
        if (settings.maximized) app.savedPlacement.showCmd = SW_SHOWMAXIMIZED;
    } else {
        ShowWindow(app.hwnd, settings.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    }
    LogEvent("t_fullscreen", NowMs() - app.startMs, false);
    SetTimer(app.hwnd, TIMER_START_GPU, 600, nullptr);
    StartUpdater();
    UniqueHandle frameTimer(CreateFrameTimer());

    RunMessageLoop(frameTimer.get());
    SetEffectEventWindow(nullptr);

    frameTimer.reset();
    // The warm-up and the effect renderer's probe may still be making their
    // devices (seconds under a software rasterizer): exit waits for them, a
    // hung driver only so long, and the probe's choice still reaches the
    // timing log. What is let go ends with the process (ExitProcess, after
    // the static destructors that run once this returns): it touches only
    // objects that are never destroyed.
    const int letGo = FinishStartupThreads(warmUp, std::chrono::steady_clock::now() + kDriverWaitAtExit);
    if (letGo > 0) LogEvent("exit_threads_let_go", letGo, false);
    WriteEffectEvents();
    StopFileTracker();
    StopFolderWatch();
    app.decodePool.Stop();
    DiscardDeviceResources();
    mutex.reset();
    com.reset();
    LaunchPendingInstaller();
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    App().startMs = NowMs();
    InstallLayerHooks();
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    ScopedComInit com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    UiEnglish();  // fixes the UI language for the whole run
    int argc = 0;
    UniqueLocalMem<wchar_t*> argvBlock(CommandLineToArgvW(GetCommandLineW(), &argc));
    wchar_t** argv = argvBlock.get();
    std::vector<std::wstring> args;
    for (int i = 0; argv && i < argc; ++i) args.emplace_back(argv[i]);

    if (std::optional<int> code = RunCommandLineSwitch(args, argc, argv)) {
        // Events a switch's workers met wait for this thread: a switch has no window to post to.
        WriteEffectEvents();
        // A switch's process ends inside the apartment: objects its statics hold
        // are released after this returns.
        com.release();
        return *code;
    }

    std::wstring path = args.size() >= 2 ? args[1] : std::wstring();
    if (LooksLikeSwitch(path)) return 1;
    path = MakeAbsolutePath(path);

    UniqueHandle mutex;
    if (ClaimOrHandOff(path, mutex) == InstanceRole::HandedOff) return 0;
    return RunViewer(instance, path, std::move(mutex), std::move(com));
}
