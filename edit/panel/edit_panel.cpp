#include "edit/panel/edit_panel.h"

namespace {
// Sections expanded in the panel, bit i for section i; only the first by default.
int expandedMask = 1;
}  // namespace

void SetEditExpandedMask(int mask) { expandedMask = mask < 0 ? 1 : (mask & 0x3FF); }
int GetEditExpandedMask() { return expandedMask; }
bool EditPanelHandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
void EnterEditMode() {}
void ResumePendingEdit() {}
void ShutdownEditor() {}
bool IsEditing() { return false; }
void DrawEditPanel(double, double) {}
bool IsOverEditControl(int, int) { return false; }
bool EditPanelAnimTick(double) { return false; }
