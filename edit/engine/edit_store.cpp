#include "edit/engine/edit_store.h"

// No background save exists yet, so there is never anything to join.
void EditStore::FinishPendingSave(bool) {}
void EditStore::WaitPendingSave() { FinishPendingSave(false); }

void CopyEditsOfPhoto(const std::wstring&) {}
void PasteEdits(const std::vector<std::wstring>&) {}
bool UndoPasteEdits() { return false; }
void ExportEditedCurrent() {}
// No recipes are stored yet.
bool PhotoHasEdits(int) { return false; }

EditStore& TheEditStore() {
    static EditStore store;
    return store;
}

void ClearPasteHistory() { TheEditStore().FinishPendingSave(false); }
