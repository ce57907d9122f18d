// The undo log of deletions, kept in undo.txt across restarts.
#pragma once

void LoadUndoLog();
// Brings the newest deletion back from the Recycle Bin and shows the result.
void UndoDelete();
