#include "viewer/shell_commands.h"

#include "viewer/app_state.h"

// The shell commands are not built yet.
void EnableDarkMenus() {}

std::wstring CurrentPath() {
    const AppState& app = App();
    if (app.current < 0 || app.current >= static_cast<int>(app.photos.size())) return {};
    return app.photos[app.current].path;
}

void CopyImageToClipboard() {}
void CopyPathToClipboard() {}
void RevealInExplorer() {}
void OpenWithDialog() {}
void ShowFileProperties() {}
void SetAsWallpaper() {}
void PrintCurrent() {}
void RotateDisplay(int) {}
