// What the edit panel asks of the shell above it: the panel sits below the
// main window's chrome, so it learns the caption buttons' width through this
// pointer, set at start-up. The default stands for a window without them.
#pragma once

struct EditPanelHooks {
    // Width in pixels of the minimise, maximise and close buttons at the top right.
    float (*captionButtonsWidth)() = [] { return 0.0f; };
};
EditPanelHooks& TheEditPanelHooks();
