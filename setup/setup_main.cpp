// Entry point of the installer: quiet mode installs without any window and ends
// with an exit code; everything else opens the installer window.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "setup/quiet_install.h"
#include "setup/setup_rules.h"
#include "setup/setup_window.h"

namespace {

std::vector<std::wstring> SplitCommandLine() {
    std::vector<std::wstring> args;
    int argc = 0;
    UniqueLocalMem<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv) return args;  // unsplittable: every option stays off
    for (int i = 0; i < argc; ++i) args.emplace_back(argv.get()[i]);
    return args;
}

}  // namespace

int InstallerMain(HINSTANCE instance) {
    const SetupOptions options = ParseSetupArgs(SplitCommandLine());
    if (options.quiet) {
        // No window and no COM here: the viewer's updater starts this at its exit.
        int code = kSetupBadArguments;
        if (!options.badArgument) {
            SetSetupTarget(options.target);
            code = QuietInstall();
        }
        if (options.update) WriteInstallResult(code);
        return code;
    }
    SetSetupTarget(L"");  // the window always installs into the default folder
    return RunInstallerWindow(instance);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return InstallerMain(instance); }
