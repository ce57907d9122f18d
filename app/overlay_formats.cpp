/*
 * Builds the DirectWrite text formats the overlay draws with and lays out the rows of the info
 * panel. CreateIconTextFormats stores shared formats from GetTextFormat in AppState, then makes
 * the strip label and icon formats scaled by dpiScale, using the first installed icon font or the
 * UI face; the main window calls it again on WM_DPICHANGED. LayoutInfoRow computes a row's
 * rectangles and DrawInfoRow draws them and advances the caller's y.
 */
#include "app/overlay_formats.h"

#include <dwrite.h>
#include <wrl/client.h>

#include "i18n/ui_font.h"
#include "ui/draw.h"
#include "ui/text_formats.h"
#include "viewer/app_state.h"

using Microsoft::WRL::ComPtr;

namespace {

// A one-line format: no wrapping, trimmed at a character, centred vertically;
// centred horizontally too when asked.
ComPtr<IDWriteTextFormat> MakeLineFormat(IDWriteFactory* factory, const wchar_t* face, float size, bool centred) {
    // Yields null when there is no factory or creation fails.
    ComPtr<IDWriteTextFormat> format;
    if (!factory || FAILED(factory->CreateTextFormat(face, nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                                     DWRITE_FONT_STRETCH_NORMAL, size, UiLocaleName(), &format)))
        return nullptr;
    format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    if (centred) format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    // Trims at a character, with no trimming sign.
    DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
    format->SetTrimming(&trimming, nullptr);
    return format;
}

bool SystemHasFamily(IDWriteFontCollection* fonts, const wchar_t* family) {
    UINT32 index = 0;
    BOOL exists = FALSE;
    return fonts && SUCCEEDED(fonts->FindFamilyName(family, &index, &exists)) && exists;
}

}  // namespace

std::wstring PickIconFace(const std::function<bool(const wchar_t*)>& hasFamily, const wchar_t* uiFace,
                          bool& found) {
    // The first family found in this order wins; with neither, found is false and the UI face is
    // returned.
    for (const wchar_t* face : {L"Segoe Fluent Icons", L"Segoe MDL2 Assets"}) {
        if (hasFamily(face)) {
            found = true;
            return face;
        }
    }
    found = false;
    return uiFace;
}

void CreateIconTextFormats() {
    AppState& app = App();
    app.hudTitleFormat = GetTextFormat(3);
    app.hudTextFormat = GetTextFormat(2);
    app.infoLabelFormat = GetTextFormat(4);
    app.infoValueFormat = GetTextFormat(2);
    app.hudSmallFormat = GetTextFormat(6);

    IDWriteFactory* factory = app.dwriteFactory.Get();
    const float scale = app.dpiScale;
    app.stripLabelFormat = MakeLineFormat(factory, UiFontFace(), 10 * scale, false);

    // The lookup is repeated on every call: fonts may have been installed since.
    ComPtr<IDWriteFontCollection> fonts;
    // With no factory the collection stays null, SystemHasFamily answers false, and the UI face is
    // used.
    if (factory) factory->GetSystemFontCollection(&fonts, FALSE);
    bool found = false;
    const std::wstring face =
        PickIconFace([&](const wchar_t* family) { return SystemHasFamily(fonts.Get(), family); }, UiFontFace(), found);
    app.hasIconFont = found;
    app.iconFormat = MakeLineFormat(factory, face.c_str(), 16 * scale, true);
    app.iconFormatLarge = MakeLineFormat(factory, face.c_str(), 20 * scale, true);
}

// An empty value draws nothing and leaves nextY at y, so the row takes no space. Otherwise, at
// scale 1, the label is 18 high, the value starts 19 below y and is 24 high, then an 18 gap
// follows: the next row starts at y + 61, or y + 91.5 at scale 1.5.
InfoRowLayout LayoutInfoRow(bool valueEmpty, float x, float y, float w, float scale) {
    InfoRowLayout row;
    row.nextY = y;
    if (valueEmpty) return row;
    row.drawn = true;
    row.label = {x, y, x + w, y + 18 * scale};
    const float valueTop = y + 19 * scale;
    row.value = {x, valueTop, x + w, valueTop + 24 * scale};
    row.nextY = valueTop + 24 * scale + 18 * scale;
    return row;
}

void DrawInfoRow(const std::wstring& label, const std::wstring& value, float x, float& y, float w, float a) {
    AppState& app = App();
    InfoRowLayout row = LayoutInfoRow(value.empty(), x, y, w, app.dpiScale);
    if (!row.drawn) return;
    // The label is drawn at 45% of the row's alpha, the value at the full alpha.
    DrawTextLine(label, app.infoLabelFormat.Get(), row.label, 0.45f * a, White(1));
    DrawTextLine(value, app.infoValueFormat.Get(), row.value, a, White(1));
    y = row.nextY;
}
