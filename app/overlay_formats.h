// The overlay's shared text formats (references kept in AppState): the UI kit's
// slots for the top bar and info panel, the filmstrip label format and the
// icon-font formats with their fallback to the UI face; and one label/value
// row of the info panel. UI thread only.
#pragma once

#include <d2d1_1.h>

#include <functional>
#include <string>

// (Re)creates the overlay text formats for the current DPI; a format that
// cannot be created stays null and its users skip that text.
void CreateIconTextFormats();

// One info panel row at (x, y) of width w and panel opacity a; y advances by
// 61 DIP, or stays when the value is empty (the row is left out).
void DrawInfoRow(const std::wstring& label, const std::wstring& value, float x, float& y, float w, float a);

// --- Pure seams ---

// "Segoe Fluent Icons", else "Segoe MDL2 Assets", else the UI face (found false).
std::wstring PickIconFace(const std::function<bool(const wchar_t*)>& hasFamily, const wchar_t* uiFace,
                          bool& found);

struct InfoRowLayout {
    bool drawn = false;
    D2D1_RECT_F label{};
    D2D1_RECT_F value{};
    float nextY = 0;
};
InfoRowLayout LayoutInfoRow(bool valueEmpty, float x, float y, float w, float scale);
