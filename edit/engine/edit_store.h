// The store of one edit recipe per photo, backed by edits.txt.
#pragma once

#include <string>
#include <vector>

class EditStore {
public:
    // Joins a finished background save of edits.txt and installs its result
    // (a toast when report is true).
    void FinishPendingSave(bool report);
    // The same without a toast; the first step of window destruction.
    void WaitPendingSave();
};

EditStore& TheEditStore();

// The edits clipboard: copy one photo's recipe, paste it onto photos, undo a paste.
void CopyEditsOfPhoto(const std::wstring& path);
void PasteEdits(const std::vector<std::wstring>& paths);
// False when there was no paste to undo.
bool UndoPasteEdits();
// Exports the current photo with its recipe.
void ExportEditedCurrent();
// True when the viewer's photo at the index has a stored recipe that changes
// something; false for an index outside the list.
bool PhotoHasEdits(int index);

// Completes a pending save of pasted edits and forgets every paste snapshot, so
// the next Ctrl+Z undoes a deletion instead of a paste.
void ClearPasteHistory();
