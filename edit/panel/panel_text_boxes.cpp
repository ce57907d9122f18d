/*
 * Gathers every fixed text box of the edit panel into one list: the named boxes of the four tabs,
 * the two mask-list labels, one title box per adjust section and one label box per filter preset.
 */
#include "edit/panel/panel_text_boxes.h"

#include "edit/engine/recipe.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/engine/tone_params.h"

std::vector<TextBox> EditPanelTextBoxes() {
    constexpr float w = kPanelContentWidth;
    // The mask labels' width w - 18 matches the row label the masks tab draws, 10 in from the left
    // and 8 from the right; the section titles below get 244 - 36 - 8 - (32 + 16) = 152.
    std::vector<TextBox> boxes = {
        kAutoChip, kMyFiltersTitle, kImportLutButton,
        kCropAspectTitle, kCropAspects[0], kCropAspects[1], kCropAspects[2], kCropLandscape, kCropPortrait,
        kCropStraightenTitle, kCropRotate, kCropFlip, kCropReset, kCropDragHint, kCropDialHint,
        kAddLinearFull, kAddRadialFull, kMaskArmedHint, kMaskEmptyHelp,
        {L"线性渐变 {0}", 18, w - 18, 1, L"99"},
        {L"径向渐变 {0}", 18, w - 18, 1, L"99"},
        kMaskInvert, kMaskDelete, kMaskHint,
    };
    // A section's name sits between its chevron (36) and the "自动" chip, 8 apart.
    for (int section = 0; section < kSectionCount; ++section)
        boxes.push_back({SectionLabelText(section), 18, w - 36 - 8 - (kAutoChip.width + 16)});
    // One box per filter preset at the full column width, appended after the section titles.
    for (int preset = 0; preset < kFilterPresetCount; ++preset)
        boxes.push_back({FilterPresetAt(preset).label, 9, w, 1, nullptr, -1, L"filter"});
    return boxes;
}
