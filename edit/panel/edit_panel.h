// The edit panel of the main window.
#pragma once

#include <windows.h>

void SetEditExpandedMask(int mask);
int GetEditExpandedMask();
bool EditPanelHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
void EnterEditMode();
void ResumePendingEdit();
void ShutdownEditor();
bool IsEditing();
void DrawEditPanel(double width, double height);
bool IsOverEditControl(int x, int y);
bool EditPanelAnimTick(double elapsedMs);
