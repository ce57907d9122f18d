// Parts of the library window that are not built yet, each with what
// "nothing there" means, so the screen and its input can grow one by one.
#include "library/window/library_chrome.h"
#include "library/window/library_folder_dialog.h"
#include "library/window/library_grid.h"
#include "library/window/library_input.h"
#include "library/window/library_selection.h"
#include "library/window/library_window.h"


