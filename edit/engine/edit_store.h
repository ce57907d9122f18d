// The store of one edit recipe per photo, backed by edits.txt.
#pragma once

class EditStore {
public:
    // Joins a finished background save of edits.txt and installs its result
    // (a toast when report is true).
    void FinishPendingSave(bool report);
    // The same without a toast; the first step of window destruction.
    void WaitPendingSave();
};

EditStore& TheEditStore();
