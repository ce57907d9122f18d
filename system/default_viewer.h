// Guiding the user to make the viewer the default for the common photo types:
// Windows lets only the user choose, so the viewer makes sure it is installed and
// registered, then opens the system's Open-with dialog once per type that does
// not yet open with it. SetAsDefaultViewer (system/install.h) is the entry.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "photo/photo_entry.h"

// Opens the default-apps settings page for "Velisk", else the general one.
void OpenDefaultAppsSettings();

// ".jpg", ".jpeg", ".png", ".heic", ".webp", then the camera-raw extensions of
// the viewer's photo list (entries and their companions, list order), lower case,
// each once.
std::vector<std::wstring> DefaultViewerExtensionsFor(const std::vector<PhotoEntry>& photos);

// The user's chosen ProgId for the extension, empty when there is none.
std::wstring GetUserChoiceProgId(const std::wstring& extension);
// True when the ProgId is the viewer's, ignoring case.
bool IsViewerProgId(const std::wstring& progId);
// The extensions whose choice (as choiceOf reports it) is not the viewer's, in order.
std::vector<std::wstring> ExtensionsNotDefault(const std::vector<std::wstring>& extensions,
                                               const std::function<std::wstring(const std::wstring&)>& choiceOf);

// The extensions without their dots, joined with Tr("、") and upper-cased.
std::wstring ExtensionNamesText(const std::vector<std::wstring>& extensions);
// The body of the explaining card for the kept extensions.
std::wstring DefaultViewerCardBody(const std::vector<std::wstring>& extensions);
// The closing text after the dialogs: all set, or how many of how many.
std::wstring DefaultViewerResultText(size_t total, size_t set);
// LocalAppData + "\Temp\Quillmere-设为默认" + extension; empty without LocalAppData.
std::wstring SampleFilePath(const std::wstring& localAppData, const std::wstring& extension);

// The walk-through proper: one Open-with dialog per extension, then the result
// (a toast in the window, a message box without one).
void RunDefaultViewerPrompts(HWND window, const std::vector<std::wstring>& extensions);
// One Open-with dialog, owned by the window, for a temporary empty sample file
// of the extension.
void OpenWithForExtension(HWND window, const std::wstring& extension);
