/*
 * Builds and paints the sliding photo information panel. InfoPanelRows turns a photo entry and its
 * decoded image into labelled rows, and InfoPanelScrollArea measures them. PaintInfoPanel draws
 * the background, title, rows and edge hints, clipped under the title. One static scroll state is
 * shared by painting, which clamps and stores the offset and its maximum, and InfoPanelTakeWheel,
 * which moves the offset between paints. The slide progress infoPanelT drives both the panel's
 * left edge and the opacity of everything drawn.
 */
#include "app/info_panel.h"

#include <algorithm>
#include <cmath>

#include "ui/hud_draw.h"
#include "i18n/message_format.h"
#include "i18n/text_format.h"
#include "i18n/translate.h"
#include "app/overlay_formats.h"
#include "ui/draw.h"
#include "ui/scroll_edges.h"
#include "ui/text_formats.h"
#include "ui/ui_paint.h"
#include "base/easing.h"
#include "base/number_format.h"
#include "base/path.h"
#include "photo/catalog.h"
#include "photo/color_management.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"

namespace {

constexpr const wchar_t* kSeparator = L"    ";
constexpr D2D1_COLOR_F kStarGold{1, 0.82f, 0.3f, 1};
constexpr D2D1_COLOR_F kPanelBackground{0.16f, 0.16f, 0.17f, 0.97f};
// Label line and value line of the rating row; its stars sit on the value line.
constexpr float kStarLabelHeight = 19;
constexpr float kStarValueHeight = 42;
constexpr float kWheelStep = 60;  // DIP per notch, as the shortcuts overlay

// The rows' scroll offset in pixels, and the most it could be at the last
// paint: the wheel needs it before the next paint clamps.
struct PanelScroll {
    double offset = 0;
    double maxOffset = 0;
};
// There is one scroll state for the process, and it is reset to zero when the panel is painted
// fully closed.
PanelScroll& Scroll() {
    static PanelScroll scroll;
    return scroll;
}

// Pixels from one row's top to the next one's.
double RowHeight(const InfoPanelRow& row, float scale) {
    // A star row is 61 DIP tall. Other rows take the nextY that LayoutInfoRow gives for a row laid
    // out at y 0.
    if (row.stars != 0) return (kStarLabelHeight + kStarValueHeight) * scale;
    return LayoutInfoRow(false, 0, 0, 0, scale).nextY;
}

const wchar_t* const kExposurePrograms[] = {L"手动（M）", L"程序自动（P）", L"光圈优先（A）", L"快门优先（S）",
                                            L"创意程序",  L"运动模式",      L"人像模式",      L"风景模式"};
const wchar_t* const kMeteringModes[] = {L"平均测光", L"中央重点测光", L"点测光",
                                         L"多点测光", L"多区测光",     L"局部测光"};

// Joins the non-empty parts with the separator.
void Append(std::wstring& value, const std::wstring& part) {
    if (part.empty()) return;
    if (!value.empty()) value += kSeparator;
    value += part;
}

std::wstring ExposureValue(const Image& s) {
    std::wstring value;
    // Parts missing from the metadata (zero or negative) are left out, so a photo with only an ISO
    // value shows just "ISO 100".
    if (s.fNumber > 0) Append(value, L"f/" + FormatTrimmed(s.fNumber, 1));
    if (s.exposureTime > 0) {
        // Times of 0.3 s and up print as seconds, such as 2.5. Shorter times print as a rounded
        // reciprocal, so 0.004 becomes 1/250.
        if (s.exposureTime >= 0.3) {
            Append(value, TrF(L"{0} 秒", FormatTrimmed(s.exposureTime, 1)));
        } else {
            double n = std::round(1.0 / s.exposureTime);
            // The 1e15 bound keeps the int64 conversion in range for extremely short times.
            Append(value, TrF(L"1/{0} 秒", n < 1e15 ? static_cast<int64_t>(n) : int64_t{0}));
        }
    }
    if (s.iso != 0) Append(value, L"ISO " + WideDecimalText(s.iso));
    return value;
}

std::wstring BiasValue(const Image& s) {
    if (!s.hasExposureBias) return L"";
    // Values under 0.05 in magnitude count as zero and get no sign, so -0.03 shows as 0 EV.
    double v = std::fabs(s.exposureBias) < 0.05 ? 0.0 : s.exposureBias;
    std::wstring sign = v > 0 ? L"+" : v < 0 ? L"\x2212" : L"";
    return sign + FormatTrimmed(std::fabs(v), 1) + L" EV";
}

std::wstring ProgramMeteringValue(const Image& s) {
    std::wstring value;
    // Codes outside 1..8 and 1..6 are left out instead of indexing past the tables.
    if (s.exposureProgram >= 1 && s.exposureProgram <= 8) Append(value, Tr(kExposurePrograms[s.exposureProgram - 1]));
    if (s.meteringMode >= 1 && s.meteringMode <= 6) Append(value, Tr(kMeteringModes[s.meteringMode - 1]));
    return value;
}

std::wstring WhiteBalanceFlashValue(const Image& s) {
    std::wstring value;
    if (s.whiteBalance == 0) Append(value, Tr(L"自动白平衡"));
    else if (s.whiteBalance == 1) Append(value, Tr(L"手动白平衡"));
    // A negative flash value, or one with bit 0x20 set, yields no flash text. Otherwise bit 0x01
    // picks which text is shown.
    if (s.flash >= 0 && !(s.flash & 0x20)) Append(value, Tr((s.flash & 0x01) ? L"闪光灯闪了" : L"闪光灯未闪"));
    return value;
}

}  // namespace

std::wstring FormatTrimmed(double value, int decimals) {
    std::wstring text = WideFixedText(value, decimals);
    // Only a text with a decimal point is trimmed, so integer texts such as 100 keep their zeros.
    if (text.find(L'.') != std::wstring::npos) {
        while (!text.empty() && text.back() == L'0') text.pop_back();
        if (!text.empty() && text.back() == L'.') text.pop_back();
    }
    return text;
}

float InfoPanelLeft(double width, double t, float scale) {
    // With width 1000 and scale 1, t 1 gives 680 and t 0.5 gives 840.
    return static_cast<float>(width - 320.0 * scale * EaseInOutCubic(t));
}

InfoPanelScroll InfoPanelScrollArea(const std::vector<InfoPanelRow>& rows, double height, float scale) {
    InfoPanelScroll area;
    area.clipTop = 108 * scale;
    area.rowsTop = 116 * scale;
    double rowsHeight = 0;
    for (const InfoPanelRow& row : rows) rowsHeight += RowHeight(row, scale);
    // The 8 DIP gap between the clip top and the first row counts as content, so it scrolls away
    // too.
    area.contentHeight = (area.rowsTop - area.clipTop) + rowsHeight;
    area.visibleHeight = std::max(0.0, height - area.clipTop);
    return area;
}

bool InfoPanelOwnsWheel(bool open, double t, int x, double width, float scale, double maxOffset) {
    return open && t > 0.5 && x >= InfoPanelLeft(width, t, scale) && maxOffset > 0;
}

bool InfoPanelTakeWheel(int x, int wheelDelta) {
    AppState& app = App();
    SIZE client = ClientSize();
    PanelScroll& scroll = Scroll();
    if (!InfoPanelOwnsWheel(app.animation.infoPanel, app.animation.infoPanelT, x, client.cx, app.dpiScale,
                            scroll.maxOffset)) {
        return false;
    }
    // One notch of 120 moves 60 DIP, which is 90 pixels at scale 1.5. A positive delta lowers the
    // offset and shows earlier rows.
    const double moved = scroll.offset - Dp(kWheelStep) * wheelDelta / 120.0;
    // maxOffset comes from the last paint, so the clamp uses the extent measured then.
    scroll.offset = std::clamp(moved, 0.0, scroll.maxOffset);
    InvalidateMain();
    return true;
}

std::vector<InfoPanelRow> InfoPanelRows(const InfoPanelFacts& f) {
    std::vector<InfoPanelRow> rows;
    auto add = [&rows](const wchar_t* label, std::wstring value) {
        if (!value.empty()) rows.push_back({Tr(label), std::move(value), 0});
    };
    // Without an entry there are no rows, and without a usable image there is only the file row.
    if (!f.entry) return rows;
    const PhotoEntry& entry = *f.entry;
    add(L"文件", FileNameOf(entry.path));
    if (!f.image || !f.image->ok) return rows;
    const Image& s = *f.image;

    const std::wstring labelText = entry.label.empty() ? L"" : TrF(L"{0} 色标", entry.label);
    // Ratings of 1 and up become a star row capped at five stars, with the label text as its
    // value. Negative ratings show a badge text, and with neither a rating nor a label a hint is
    // shown instead.
    if (entry.rating >= 1) {
        rows.push_back({Tr(L"评分"), labelText, std::min(entry.rating, 5)});
    } else {
        std::wstring value = entry.rating < 0 ? RatingBadgeText(entry.rating) : L"";
        Append(value, labelText);
        if (value.empty()) value = Tr(L"未评分（按 1~5 打星）");
        add(L"评分", value);
    }
    if (f.favorite) add(L"收藏", Tr(L"❤ 已收藏（按 . 取消）"));
    add(L"拍摄时间", s.dateTaken);
    add(L"相机", s.camera);
    add(L"镜头", s.lens);
    add(L"光圈 · 快门 · 感光度", ExposureValue(s));
    if (s.focalLength > 0) add(L"焦距", FormatTrimmed(s.focalLength, 1) + L" mm");
    add(L"曝光补偿", BiasValue(s));
    add(L"曝光模式 · 测光", ProgramMeteringValue(s));
    add(L"白平衡 · 闪光灯", WhiteBalanceFlashValue(s));
    // Computed in double, so 6000 by 4000 gives 24.0 megapixels.
    const double megapixels = static_cast<double>(s.fullWidth) * s.fullHeight / 1000000.0;
    add(L"尺寸", TrF(L"{0} × {1}（{2} 百万像素）", s.fullWidth, s.fullHeight, WideFixedText(megapixels, 1)));
    // Sizes are divided by 1048576, so 5242880 bytes shows as 5.0 MB.
    if (s.fileSize != 0) add(L"文件大小", WideFixedText(static_cast<double>(s.fileSize) / 1048576.0, 1) + L" MB");
    std::wstring companions;
    for (const std::wstring& companion : entry.companions) {
        if (!companions.empty()) companions += Tr(L"、");
        companions += FileNameOf(companion);
    }
    add(L"同名 RAW（删除时一起删）", companions);
    add(L"色彩空间", s.colorProfile.empty() ? L"" : std::wstring(Tr(s.colorProfile.c_str())));
    std::wstring display = f.displayProfile;
    // The hint is appended to the profile name, so the row appears even without a name while
    // colour management is off.
    if (!f.colorManagement) display += Tr(L"（色彩管理已关闭，按 Ctrl+Shift+M 打开）");
    add(L"显示器配置", display);
    return rows;
}

void PaintInfoPanel(double width, double height) {
    AppState& app = App();
    if (app.animation.infoPanelT <= 0) {
        Scroll() = {};  // opened again, the panel starts at its first row
        return;
    }
    // p is the eased slide progress and scales every opacity, so the contents fade in as the panel
    // slides.
    const float p = static_cast<float>(EaseInOutCubic(app.animation.infoPanelT));
    const float left = InfoPanelLeft(width, app.animation.infoPanelT, app.dpiScale);
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    UiSurface s = CurrentUiSurface();
    if (s.target && s.uiBrush) {
        s.uiBrush->SetColor(kPanelBackground);
        s.target->FillRectangle(D2D1::RectF(left, 0, W, H), s.uiBrush);
        s.uiBrush->SetColor(D2D1::ColorF(1, 1, 1, 0.08f));
        s.target->FillRectangle(D2D1::RectF(left, 0, left + Dp(1), H), s.uiBrush);
    }
    const float x = left + Dp(28);
    const float w = Dp(264);
    DrawTextLine(TrCtx(L"panel", L"照片信息"), GetTextFormat(0), D2D1::RectF(x, Dp(64), x + w, Dp(100)), p,
                 White(1));

    InfoPanelFacts facts;
    // This is the compared photo's index. An index outside the list leaves facts empty, and the
    // panel then shows only its title.
    const int i = CompareTargetIndex();
    if (i >= 0 && i < static_cast<int>(app.list.photos.size())) {
        facts.entry = &app.list.photos[static_cast<size_t>(i)];
        facts.favorite = TheCatalog().IsFavorite(facts.entry->path);
    }
    // The image on screen describes the photo only when it belongs to it: right
    // after a page turn it may still be the previous photo's.
    ImagePtr image = app.shown.screenImage ? app.shown.screenImage : app.shown.image;
    if (app.shown.shownIndex == i) facts.image = image.get();
    facts.displayProfile = DisplayProfileName();
    facts.colorManagement = ColorManagementEnabled();

    const std::vector<InfoPanelRow> rows = InfoPanelRows(facts);
    const InfoPanelScroll area = InfoPanelScrollArea(rows, height, app.dpiScale);
    // The clamped offset and maximum are stored back for InfoPanelTakeWheel to use until the next
    // paint.
    const ScrollView view = ClampScrollView(Scroll().offset, area.contentHeight, area.visibleHeight);
    Scroll() = {view.offset, view.maxOffset};
    // The clip starts 1 DIP right of the panel edge, so rows never cover the border line.
    const D2D1_RECT_F clip = D2D1::RectF(left + Dp(1), area.clipTop, W, H);
    ScopedClip scoped(clip);
    float y = area.rowsTop - static_cast<float>(view.offset);
    for (const InfoPanelRow& row : rows) {
        if (y > H) break;  // the rest lies below the window
        // A text line wholly outside the clip is left out: some Direct2D
        // implementations draw it unclipped when its own clip misses the panel's.
        const InfoRowLayout lines = LayoutInfoRow(false, x, y, w, app.dpiScale);
        if (lines.label.bottom <= clip.top || lines.value.top >= clip.bottom) {
            y += static_cast<float>(RowHeight(row, app.dpiScale));
            continue;
        }
        if (row.stars == 0) {
            DrawInfoRow(row.label, row.value, x, y, w, p);
            continue;
        }
        DrawTextLine(row.label, app.infoLabelFormat.Get(), D2D1::RectF(x, y, x + w, y + Dp(18)), 0.45f * p, White(1));
        y += Dp(kStarLabelHeight);
        // Five stars are placed 18 DIP apart. The unlit ones are drawn with lit false at 45
        // percent of the panel opacity.
        for (int k = 0; k < 5; ++k) {
            D2D1_COLOR_F gold = kStarGold;
            bool lit = k < row.stars;
            gold.a = lit ? p : 0.45f * p;
            DrawStar(x + Dp(18.0f * k + 8), y + Dp(12), Dp(6.5f), gold, lit);
        }
        if (!row.value.empty()) {
            // The label text starts 104 DIP in, to the right of the five stars.
            DrawTextLine(row.value, app.infoValueFormat.Get(), D2D1::RectF(x + Dp(104), y, x + w, y + Dp(24)), p,
                         White(1));
        }
        y += Dp(kStarValueHeight);
    }
    // The last rows (file size, colour space, display profile) must not look absent.
    DrawScrollEdgeHints(clip, view.cutTop, view.cutBottom, kPanelBackground, p);
}
