// The undo log of deletions, kept in undo.txt across restarts.
#pragma once

void LoadUndoLog();
