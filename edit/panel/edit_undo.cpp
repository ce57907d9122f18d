// Undo and redo of the working recipe. The history holds whole recipes: an
// undo step is the recipe as it was before the change. Every change takes a
// snapshot first and pushes afterwards, so a whole drag is one step and a
// change that ends where it began records nothing.
#include "ui/draw.h"
#include "edit/panel/edit_session.h"
#include "edit/panel/edit_tools.h"

void TakeUndoSnapshot() {
    FinishCropAnimation();
    EditSession& s = TheEditSession();
    s.undoBase = s.working;
}

void PushRecipeUndo() {
    EditSession& s = TheEditSession();
    if (s.working.SameAs(s.undoBase)) return;
    s.undoStack.push_back(s.undoBase);
    if (s.undoStack.size() > kMaxUndoSteps) s.undoStack.erase(s.undoStack.begin());
    s.redoStack.clear();
}

void UndoEdit() {
    FinishCropAnimation();
    EditSession& s = TheEditSession();
    if (s.undoStack.empty()) return;
    s.redoStack.push_back(std::move(s.working));
    s.working = std::move(s.undoStack.back());
    s.undoStack.pop_back();
    s.viewScale = 0;
    InvalidateMain();
}

void RedoEdit() {
    FinishCropAnimation();
    EditSession& s = TheEditSession();
    if (s.redoStack.empty()) return;
    // Only a new change trims the history to its limit; a redo gives back a step it had.
    s.undoStack.push_back(std::move(s.working));
    s.working = std::move(s.redoStack.back());
    s.redoStack.pop_back();
    s.viewScale = 0;
    InvalidateMain();
}
