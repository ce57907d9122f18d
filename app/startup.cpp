#include "app/startup.h"

#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "app/effect_events.h"
#include "base/env_switch.h"
#include "app/hud.h"
#include "app/window_chrome.h"
#include "ui/draw.h"
#include "ui/font_fallback.h"
#include "ui/ui_hooks.h"
#include "edit/engine/edit_hooks.h"
#include "edit/engine/edited_photo.h"
#include "edit/panel/batch_export_card.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_panel_hooks.h"
#include "library/index/file_tracker.h"
#include "library/window/library_window.h"
#include "photo/photo_hooks.h"
#include "viewer/app_state.h"
#include "viewer/folder_watch.h"
#include "viewer/hud_services.h"
#include "viewer/viewer_hooks.h"

void InstallLayerHooks() {
    UiHooks& ui = TheUiHooks();
    ui.host = [] {
        const AppState& app = App();
        UiHost host;
        host.window = app.hwnd;
        host.dwriteFactory = app.dwriteFactory.Get();
        host.scale = app.dpiScale;
        host.reducedMotion = Viewer().reducedMotion;
        return host;
    };
    ui.surface = [] {
        const AppState& app = App();
        UiSurface surface;
        surface.target = app.renderTarget.Get();
        surface.context = app.deviceContext.Get();
        surface.uiBrush = app.uiBrush.Get();
        surface.whiteBrush = app.whiteBrush.Get();
        surface.softwareRender = app.softwareRender;
        surface.deviceGeneration = Viewer().deviceGeneration;
        return surface;
    };
    ui.startAnimationTimer = StartAnimationTimer;
    ui.showToast = ShowToast;
    ui.showFailureToast = ShowFailureToast;
    ui.pointerMoved = [](int x, int y) {
        App().mouseX = x;
        App().mouseY = y;
    };
    ui.endDrags = [] {
        App().dragging = false;
        LibraryView& library = TheLibraryView();
        library.pressed = false;
        library.rubberBand = false;
        library.scrollbarDragging = false;
    };

    ViewerHooks& viewer = TheViewerHooks();
    viewer.isLibraryShown = IsLibraryShown;
    viewer.isListFromLibrary = IsViewerListFromLibrary;
    viewer.leaveLibraryForOpenedPath = LeaveLibraryForOpenedPath;
    viewer.returnToLibraryFocused = ReturnToLibraryFocused;
    viewer.returnToLibrary = ReturnToLibrary;
    viewer.forgetLibraryPaths = ForgetLibraryPath;
    viewer.rescanLibraryRoots = RescanLibraryRoots;
    viewer.dropTileBitmaps = DropTileBitmaps;
    viewer.enterEditMode = EnterEditMode;
    viewer.isEditing = IsEditing;
    viewer.exportEditedCurrent = ExportEditedCurrent;
    // The edit bar ends left of the caption buttons the shell draws over it.
    TheEditPanelHooks().captionButtonsWidth = CaptionButtonsWidth;
    viewer.overlayZoneAt = HitTestOverlay;

    ThePhotoHooks().requestRecordScan = RequestRecordScan;

    // The tracker sits below the viewer and the library window.
    TrackerHooks& tracker = TheTrackerHooks();
    tracker.watchedFolder = WatchedFolderPath;
    tracker.refreshLibraryIfOpen = RefreshLibraryIfOpen;

    // The edit store reaches the window through the UI kit, asked at each use.
    EditHooks& edit = TheEditHooks();
    edit.mainWindow = [] { return TheUiHooks().host().window; };
    edit.showToast = [](const std::wstring& text) { TheUiHooks().showToast(text); };
    edit.showFailureToast = [](const std::wstring& text) { TheUiHooks().showFailureToast(text); };
    edit.repaint = InvalidateMain;
    edit.resolveUiFamily = ResolveUiFamily;
    // The renderer's backend choice and refused writes go to the timing log on this thread.
    StartEffectEvents();
    edit.effectEvent = NoteEffectEvent;
}

std::wstring MakeAbsolutePath(const std::wstring& path) {
    if (path.empty()) return path;
    wchar_t buffer[1040];
    DWORD n = GetFullPathNameW(path.c_str(), 1040, buffer, nullptr);
    // n >= 1040 means the buffer was too small and holds nothing usable.
    if (n == 0 || n >= 1040) return path;
    return std::wstring(buffer, n);
}

int DecodeThreadCount(unsigned logicalProcessors, bool seekPenalty) {
    if (seekPenalty) return 1;
    int count = logicalProcessors <= 1 ? 1 : static_cast<int>(logicalProcessors) - 1;
    return std::clamp(count, 1, 3);
}

namespace {

// When the warm-up may make its device. Never destroyed: a warm-up the exit
// stopped waiting for may still be waking from it while exit runs.
struct WarmUpGate {
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;  // guarded by mutex
    bool exiting = false;   // guarded by mutex: released by the exit, not by start-up
};

WarmUpGate& Gate() {
    static WarmUpGate* gate = new WarmUpGate;
    return *gate;
}

void OpenGate(bool exiting) {
    WarmUpGate& gate = Gate();
    {
        std::lock_guard lock(gate.mutex);
        gate.exiting = gate.exiting || exiting;
        gate.released = true;
    }
    gate.wake.notify_all();
}

// True when the device is still worth making: start-up released the warm-up,
// and the exit has not come first.
bool WaitForRelease() {
    WarmUpGate& gate = Gate();
    std::unique_lock lock(gate.mutex);
    gate.wake.wait(lock, [&] { return gate.released; });
    return !gate.exiting;
}

}  // namespace

void ReleaseStartupWork() {
    App().decodePool.ReleasePrefetch();
    OpenGate(false);
}

// After the driver call it touches nothing of the process: the device is a
// local, released inside the driver's own code.
void WarmUpD3D11Thread() {
    if (!WaitForRelease()) return;
    Microsoft::WRL::ComPtr<ID3D11Device> device;
    D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0,
                      D3D11_SDK_VERSION, &device, nullptr, nullptr);
}

void WarmUpWithHungDriver() {
    if (!WaitForRelease()) return;
    for (;;) Sleep(INFINITE);
}

bool WarmUpDriverHangsForTesting() {
    return EnvironmentSwitch(L"QE_HANG_WARMUP");
}

int FinishStartupThreads(ProbeThread& warmUp, std::chrono::steady_clock::time_point deadline) {
    OpenGate(true);  // a window closed before its first photo ends the warm-up without a device
    // The probe first: its choice goes to the timing log, the warm-up leaves nothing behind.
    int letGo = FinishEditedPhotoPreparation(deadline) ? 0 : 1;
    if (!warmUp.Finish(deadline)) ++letGo;
    return letGo;
}
