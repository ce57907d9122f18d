#include "viewer/undo_log.h"

// Deletion and its undo are not built yet.
void LoadUndoLog() {}
void UndoDelete() {}
