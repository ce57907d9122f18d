#include "edit/panel/panel_text_boxes.h"

#include "edit/engine/recipe.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/engine/tone_params.h"

std::vector<TextBox> EditPanelTextBoxes() {
    constexpr float w = kPanelContentWidth, inset = 2 * kButtonLabelInset;
    std::vector<TextBox> boxes = {
        // Adjust: a section's name sits between its chevron (36) and the "自动"
        // chip, which is its label and 16, 8 apart.
        {L"自动", 21, 32},
        // Filters.
        {L"我的滤镜", 18, w},
        {L"导入 LUT…", 6, w - inset},
        // Crop: three presets to a row and two buttons to a row.
        {L"比例", 5, w},
        {L"拉直", 5, w - 60},
        {L"自由", 6, (w - 16) / 3 - 12},
        {L"原始比例", 6, (w - 16) / 3 - 12},
        {L"正方形", 6, (w - 16) / 3 - 12},
        {L"横向", 6, kPanelHalfWidth - inset},
        {L"竖向", 6, kPanelHalfWidth - inset},
        {L"向左旋转 90°", 6, kPanelHalfWidth - inset},
        {L"水平翻转", 6, kPanelHalfWidth - inset},
        {L"复位", 6, w - inset},
        {L"拖四角或四边调整，拖框内移动照片", 4, w},
        {L"双击刻度盘回到 0°", 4, w},
        // Local.
        kAddLinearFull,
        kAddRadialFull,
        kMaskArmedHint,
        kMaskEmptyHelp,
        {L"线性渐变 {0}", 18, w - 18, 1, L"99"},
        {L"径向渐变 {0}", 18, w - 18, 1, L"99"},
        kMaskInvert,
        kMaskDelete,
        kMaskHint,
    };
    for (int section = 0; section < kSectionCount; ++section)
        boxes.push_back({SectionLabelText(section), 18, w - 36 - 8 - (32 + 16)});
    for (int preset = 0; preset < kFilterPresetCount; ++preset)
        boxes.push_back({FilterPresetAt(preset).label, 9, w, 1, nullptr, -1, L"filter"});
    return boxes;
}
