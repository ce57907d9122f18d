// The edit panel's fixed text boxes: the tabs lay their texts out in these
// widths, and the text-fit unit test measures every one of them in each UI
// language. Widths are DIPs of the panel's content column, which is the
// panel's 280 less 18 on either side.
#pragma once

#include <vector>

#include "ui/text_fit.h"

inline constexpr float kPanelContentWidth = 244;
// A button's label keeps this much from either edge of the button.
inline constexpr float kButtonLabelInset = 8;
// Two buttons side by side, 8 apart.
inline constexpr float kPanelHalfWidth = (kPanelContentWidth - 8) / 2;

// The local tab. Its add buttons share a row when both labels fit half the
// column, else each takes the full width.
inline constexpr TextBox kAddLinearHalf{L"＋ 线性渐变", 6, kPanelHalfWidth - 2 * kButtonLabelInset};
inline constexpr TextBox kAddRadialHalf{L"＋ 径向渐变", 6, kPanelHalfWidth - 2 * kButtonLabelInset};
inline constexpr TextBox kAddLinearFull{L"＋ 线性渐变", 6, kPanelContentWidth - 2 * kButtonLabelInset};
inline constexpr TextBox kAddRadialFull{L"＋ 径向渐变", 6, kPanelContentWidth - 2 * kButtonLabelInset};
inline constexpr TextBox kMaskArmedHint{L"在照片上拖一下", 4, kPanelContentWidth};
// The help of an empty tab and the hint under a mask wrap and grow to their
// lines; these are the most lines the tab leaves room for.
inline constexpr TextBox kMaskEmptyHelp{L"只调照片的一部分，比如压暗天空、提亮人物。\n点上面的按钮，再在照片上拖一下。", 4,
                                        kPanelContentWidth, 6};
inline constexpr TextBox kMaskHint{L"拖照片上的圆点调整位置", 4, kPanelContentWidth, 2};
inline constexpr TextBox kMaskInvert{L"反转（调整圈外）", 19, kPanelContentWidth - 24};
inline constexpr TextBox kMaskDelete{L"删除这个蒙版", 6, kPanelContentWidth - 2 * kButtonLabelInset};

// The adjust tab's "自动" chip: its label and 16.
inline constexpr TextBox kAutoChip{L"自动", 21, 32};

// The filters tab.
inline constexpr TextBox kMyFiltersTitle{L"我的滤镜", 18, kPanelContentWidth};
inline constexpr TextBox kImportLutButton{L"导入 LUT…", 6, kPanelContentWidth - 2 * kButtonLabelInset};

// The crop tab: three aspect presets to a row (8 apart, 6 clear inside each),
// two buttons to a row, full-width reset, and two one-line hints. The
// straighten title shares its row with the angle read-out (up to 60).
inline constexpr float kCropCellText = (kPanelContentWidth - 16) / 3 - 12;
inline constexpr TextBox kCropAspectTitle{L"比例", 5, kPanelContentWidth};
inline constexpr TextBox kCropAspects[3] = {{L"自由", 6, kCropCellText}, {L"原始比例", 6, kCropCellText},
                                            {L"正方形", 6, kCropCellText}};
inline constexpr TextBox kCropLandscape{L"横向", 6, kPanelHalfWidth - 2 * kButtonLabelInset};
inline constexpr TextBox kCropPortrait{L"竖向", 6, kPanelHalfWidth - 2 * kButtonLabelInset};
inline constexpr TextBox kCropStraightenTitle{L"拉直", 5, kPanelContentWidth - 60};
inline constexpr TextBox kCropRotate{L"向左旋转 90°", 6, kPanelHalfWidth - 2 * kButtonLabelInset};
inline constexpr TextBox kCropFlip{L"水平翻转", 6, kPanelHalfWidth - 2 * kButtonLabelInset};
inline constexpr TextBox kCropReset{L"复位", 6, kPanelContentWidth - 2 * kButtonLabelInset};
inline constexpr TextBox kCropDragHint{L"拖四角或四边调整，拖框内移动照片", 4, kPanelContentWidth};
inline constexpr TextBox kCropDialHint{L"双击刻度盘回到 0°", 4, kPanelContentWidth};

// Every fixed text box of the panel's four tabs, for the measuring test.
std::vector<TextBox> EditPanelTextBoxes();
