#include "viewer/deletion.h"

// Deletion is not built yet.
void DeleteCurrent(bool) {}
