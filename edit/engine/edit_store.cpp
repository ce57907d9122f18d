#include "edit/engine/edit_store.h"

// No background save exists yet, so there is never anything to join.
void EditStore::FinishPendingSave(bool) {}
void EditStore::WaitPendingSave() { FinishPendingSave(false); }

EditStore& TheEditStore() {
    static EditStore store;
    return store;
}
