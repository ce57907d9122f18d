#include "viewer/shell_commands.h"

void EnableDarkMenus() {}
