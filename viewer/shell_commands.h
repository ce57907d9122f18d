// Shell commands on the current photo (clipboard, reveal, open with, print, ...).
#pragma once

// Dark system popup menus, once at start-up.
void EnableDarkMenus();
