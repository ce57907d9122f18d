// The class name of the viewer's main window. The viewer registers it; a second
// viewer and the installer find the running one by it.
#pragma once

inline constexpr wchar_t kViewerWindowClass[] = L"Velisk";
