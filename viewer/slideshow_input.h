// Which window messages the running slideshow takes for itself and how: every
// key and mouse message is the slideshow's, so no context menu, zoom or paging
// reaches the viewer underneath. Pure: message numbers in, a class out.
#pragma once

#include <windows.h>

enum class SlideshowInput {
    PassOn,              // the window handles it as usual
    StopAndPassOn,       // close, a path sent or dropped: the slideshow stops first
    Swallow,             // consumed, nothing else
    OnlyInput,           // consumed, counts as input (shows the bar)
    SetCursor,           // the cursor over the client area
    Key,                 // a key press
    FolderChanged,       // the folder refresh waits for the end of the show
    MouseMove,
    LeftDown,
    LeftUp,
    Decoded,  // a decoded image or strip thumbnail: tick, the viewer does not see it
};

SlideshowInput ClassifySlideshowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
