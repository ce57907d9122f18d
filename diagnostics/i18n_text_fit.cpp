/*
 * Measures translated UI texts with DirectWrite and records one pass or fail line per check,
 * comparing each width with the fixed width of the box it sits in. Every check reads its texts
 * through Translated, which looks them up with Tr in the current language, and sizes them through
 * a TextMeasure. The two wrappers at the end make a factory, wrap MeasureTextWidth around it and
 * run CheckCardButtons or CheckEnglishLayoutWith, and those two accept any measure. A factory that
 * cannot be made stays null, so each measurement becomes kFailedTextWidth and every check against
 * a limit fails instead of passing unmeasured.
 */
#include "diagnostics/i18n_text_fit.h"

#include "i18n/message_format.h"
#include "i18n/text_format.h"
#include "i18n/translate.h"
#include "i18n/ui_font.h"
#include "base/number_format.h"

#include <wrl/client.h>

#include <algorithm>
#include <string_view>

using Microsoft::WRL::ComPtr;

namespace {

// Widths in whole DIPs.
std::wstring Fixed(float value) { return WideFixedText(value, 0); }

// A key without a translation (Tr returns null) becomes an empty text. It measures 0 wide, so it
// can only pass a fit check.
std::wstring Translated(const wchar_t* key) {
    const wchar_t* text = Tr(key);
    return text ? std::wstring(text) : std::wstring();
}

// The lambda captures the raw factory pointer and takes no reference of its own. The measure is
// usable only while the caller's ComPtr keeps the factory alive, as the two wrappers at the end
// do.
TextMeasure FactoryMeasure(IDWriteFactory* factory) {
    return [factory](const std::wstring& text, float size, int weight) {
        return MeasureTextWidth(factory, text, size, weight);
    };
}

// A DirectWrite factory for one group of checks; null when it cannot be made.
ComPtr<IDWriteFactory> CreateFactory() {
    ComPtr<IDWriteFactory> factory;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(factory.GetAddressOf()))))
        factory.Reset();
    return factory;
}

// Width of a translated action plus one key chip per " / "-separated key.
float ShortcutRowWidth(const TextMeasure& measure, const wchar_t* action, const wchar_t* keys) {
    // The action is measured at 14 DIP regular plus a 12 DIP gap. Each key part then adds its 12
    // DIP width plus 20 for its chip.
    float width = measure(Translated(action), 14, 400) + 12;
    const std::wstring text = Translated(keys);
    constexpr std::wstring_view kSeparator = L" / ";
    size_t start = 0;
    for (;;) {
        // The text splits only on the whole " / " sequence. "Ctrl+[ / Ctrl+]" gives the chips
        // "Ctrl+[" and "Ctrl+]", and "Ctrl+滚轮 / + / -" gives three: "Ctrl+滚轮", "+" and "-". An
        // empty text still yields one empty chip worth 20.
        const size_t at = text.find(kSeparator, start);
        const std::wstring part = text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start);
        width += measure(part, 12, 400) + 20;
        if (at == std::wstring::npos) break;
        start = at + kSeparator.size();
    }
    return width;
}

}  // namespace

float MeasureTextWidth(IDWriteFactory* factory, const std::wstring& text, float size, int weight) {
    // Every failure path returns kFailedTextWidth rather than 0, so a check that could not measure
    // can never pass.
    if (!factory) return kFailedTextWidth;
    ComPtr<IDWriteTextFormat> format;
    if (FAILED(factory->CreateTextFormat(UiFontFace(), nullptr, static_cast<DWRITE_FONT_WEIGHT>(weight),
                                         DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size, UiLocaleName(),
                                         &format)))
        return kFailedTextWidth;
    ComPtr<IDWriteTextLayout> layout;
    // A 10000 DIP layout width keeps any realistic text on one line, so the metric is the
    // single-line width.
    if (FAILED(factory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format.Get(), 10000.0f,
                                         100.0f, &layout)))
        return kFailedTextWidth;
    DWRITE_TEXT_METRICS metrics{};
    if (FAILED(layout->GetMetrics(&metrics))) return kFailedTextWidth;
    // A visible text that takes no room was not laid out in any font; counting
    // it as fitting would pass a check that measured nothing.
    if (!text.empty() && metrics.widthIncludingTrailingWhitespace <= 0.0f) return kFailedTextWidth;
    return metrics.widthIncludingTrailingWhitespace;
}

void CheckTextsFit(const TestResultList& result, const TextMeasure& measure, const std::wstring& label,
                   const std::vector<const wchar_t*>& keys, float size, int weight, float margin, float limit) {
    // Starting from 0 with a strict ">" names the first of equally wide texts. An empty key list
    // records a pass with an empty name.
    float widest = 0;
    std::wstring widestText;
    for (const wchar_t* key : keys) {
        const std::wstring text = Translated(key);
        const float width = measure(text, size, weight) + margin;
        if (width > widest) {
            widest = width;
            widestText = text;
        }
    }
    // Both widths are printed rounded to whole DIPs. A width of 76.4 against a limit of 76 prints
    // "76 / 76" yet fails.
    RecordTestResult(result, widest <= limit,
                     L"英文版面：" + label + L"，最宽「" + widestText + L"」" + Fixed(widest) + L" / " + Fixed(limit));
}

float MeasureCardWidth(const TextMeasure& measure, const std::vector<const wchar_t*>& bodyKeys,
                       const wchar_t* titleKey) {
    // The title is measured at 24 DIP bold and the bodies at 14 DIP regular. The 60 of padding is
    // added once, to the widest of them.
    float width = measure(Translated(titleKey), 24, 700);
    for (const wchar_t* key : bodyKeys) width = std::max(width, measure(Translated(key), 14, 400));
    return width + 60;
}

void CheckCardButtons(const TestResultList& result, const TextMeasure& measure, const std::wstring& modePrefix) {
    struct Button {
        const wchar_t* label;
        std::wstring text;
        float limit;
    };
    // Each limit is the fixed width of that button. The count button uses TrN with 99999 so that
    // the longest plural form is measured.
    const Button buttons[] = {
        {L"文件夹卡片「开始」", Translated(L"开始"), 96},
        {L"文件夹卡片「完成」", Translated(L"完成"), 96},
        {L"文件夹卡片「取消」", Translated(L"取消"), 80},
        {L"文件夹卡片「添加文件夹…」", Translated(L"添加文件夹…"), 136},
        {L"导入卡片「选择其他位置…」", Translated(L"选择其他位置…"), 150},
        {L"导入卡片「更改…」", Translated(L"更改…"), 80},
        {L"导入卡片「取消」", Translated(L"取消"), 80},
        {L"导入卡片「导入 99999 个」", TrN(L"导入 {0} 个", 99999), 140},
    };
    for (const Button& button : buttons) {
        // The text is measured at 13 DIP semibold plus 36 of padding. A text 50 wide gives 86,
        // which passes the 96 limit of 开始 but fails the 80 limit of 取消.
        const float width = measure(button.text, 13, 600) + 36;
        RecordTestResult(result, width <= button.limit,
                         modePrefix + button.label + L" 字宽 + 36 = " + Fixed(width) + L" ≤ " + Fixed(button.limit) +
                             L"（按钮还是原来的宽度）");
    }
}

void CheckEnglishLayoutWith(const TestResultList& result, const TextMeasure& measure) {
    // 1-3: the crop tool.
    CheckTextsFit(result, measure, L"裁剪比例按钮（三个一排，每个 76，字左右至少各 6）", {L"自由", L"原始比例", L"正方形"},
                  13, 600, 12, 76);
    CheckTextsFit(result, measure, L"横向 / 竖向、向左旋转、水平翻转（两个一排，每个 118）",
                  {L"横向", L"竖向", L"向左旋转 90°", L"水平翻转"}, 13, 600, 12, 118);
    CheckTextsFit(result, measure, L"裁剪面板说明（12 号，一行 244）",
                  {L"拖四角或四边调整，拖框内移动照片", L"双击刻度盘回到 0°"}, 12, 400, 0, 244);

    // 4-6: the edit panel.
    const float autoButton = measure(Translated(L"自动"), 11, 600) + 16;
    // This limit subtracts the 自动 button, measured just above at 11 DIP semibold plus 16. A longer
    // translation of 自动 therefore leaves less room for the group names.
    CheckTextsFit(result, measure, L"调整的组名（13 号半粗，244 减去勾选框和箭头 36、「自动」按钮和间距）",
                  {L"光效", L"颜色", L"黑白", L"白平衡", L"曲线", L"锐化", L"暗角"}, 13, 600, 0, 200 - autoButton);
    CheckTextsFit(result, measure, L"滤镜名（14 号居中，244）",
                  {L"原始", L"鲜明", L"鲜明暖色", L"鲜明冷色", L"戏剧", L"戏剧暖色", L"戏剧冷色", L"单色", L"银色调"}, 14,
                  400, 0, 244);
    // The slider-name column starts at 38 and grows to the widest label at 11 DIP plus 6. The
    // track is what remains of 240 after the column, 34 and 8, and must keep at least 100, so the
    // column may reach 98. A 60 DIP column leaves 138.
    float column = 38;
    for (const wchar_t* key : {L"曝光", L"高光", L"阴影", L"亮度", L"对比度", L"黑点", L"饱和度", L"自然饱和度", L"色偏",
                               L"强度", L"中性灰", L"色温", L"半径"})
        column = std::max(column, measure(Translated(key), 11, 400) + 6);
    const float track = 240 - column - 34 - 8;
    RecordTestResult(result, track >= 100,
                     L"英文版面：滑块名字那一列按字量是 " + Fixed(column) + L"（中文是固定的 38），滑块轨道还剩 " +
                         Fixed(track));

    // 7-10: the info panel.
    CheckTextsFit(result, measure, L"照片信息的小标签（12 号，264）",
                  {L"文件", L"评分", L"收藏", L"拍摄时间", L"相机", L"镜头", L"光圈 · 快门 · 感光度", L"焦距", L"曝光补偿",
                   L"曝光模式 · 测光", L"白平衡 · 闪光灯", L"尺寸", L"文件大小", L"同名 RAW（删除时一起删）", L"色彩空间",
                   L"显示器配置"},
                  12, 400, 0, 264);
    CheckTextsFit(result, measure, L"照片信息里固定的值（14 号，264）",
                  {L"未评分（按 1~5 打星）", L"❤ 已收藏（按 . 取消）", L"未标注（按 sRGB）", L"光圈优先（A）",
                   L"中央重点测光"},
                  14, 400, 0, 264);
    // These info fields show two values on one line separated by four spaces. Each pair is
    // measured as one string, and the wider pair is checked against 264.
    const float exposure = measure(Translated(L"快门优先（S）") + L"    " + Translated(L"中央重点测光"), 14, 400);
    const float balance = measure(Translated(L"手动白平衡") + L"    " + Translated(L"闪光灯未闪"), 14, 400);
    const float joined = std::max(exposure, balance);
    RecordTestResult(result, joined <= 264,
                     L"英文版面：照片信息「曝光模式 · 测光」「白平衡 · 闪光灯」两项拼起来最长 " +
                         WideDecimalText(static_cast<int64_t>(joined)) + L" / 264");
    CheckTextsFit(result, measure, L"照片信息标题（24 号粗）", {L"panel|照片信息"}, 24, 700, 0, 264);

    // 11-13: the library sidebar and segmented controls.
    CheckTextsFit(result, measure, L"侧栏的项（14 号，170）", {L"图库", L"side|收藏", L"已隐藏", L"导入", L"选项"}, 14, 400,
                  0, 170);
    CheckTextsFit(result, measure, L"侧栏分组标题（12 号半粗，左 8，右边留出＋和…按钮 50）", {L"照片", L"相册", L"文件夹"},
                  12, 600, 0, 154);
    // The segment widths are only reported: the result recorded is always true. Each segment is
    // the widest label plus 24, but never less than 56 (library) or 64 (edit).
    float library = 56, edit = 64;
    for (const wchar_t* key : {L"seg|月", L"seg|日", L"全部"})
        library = std::max(library, measure(Translated(key), 13, 600) + 24);
    for (const wchar_t* key : {L"调整", L"滤镜", L"裁剪"})
        edit = std::max(edit, measure(Translated(key), 13, 600) + 24);
    RecordTestResult(result, true,
                     L"英文版面（参考）：图库「月 / 日 / 全部」每段 " + Fixed(library) + L"（中文 56），编辑「调整 / 滤镜 / 裁剪」每段 " +
                         Fixed(edit) + L"（中文 64）");

    // 14: cards.
    const float folders = std::max({600.0f,
                                    MeasureCardWidth(measure, {L"取消勾选就从图库移除，照片本身不会删除，以后随时可以再加回来。"},
                                                     L"图库里的文件夹"),
                                    MeasureCardWidth(measure,
                                                     {L"勾选放照片的文件夹，里面的子文件夹也会一起显示。",
                                                      L"照片留在原来的位置，不会被移动或复制。"},
                                                     L"把照片放进图库")});
    // A card widens to fit its widest text but never falls below 600. Both cards must fit within
    // 1232. The dialog width is clamped to 460..640 and is printed only, never checked.
    const float import = std::max(600.0f, MeasureCardWidth(measure,
                                                           {L"把存储卡里新的照片复制到电脑上，按拍摄日期分好文件夹。",
                                                            L"只复制，不删卡里的原片；以前导入过的会自动跳过。",
                                                            L"没找到存储卡。插上存储卡或读卡器，或者选择其他位置。"},
                                                           L"导入照片"));
    const float dialog = std::clamp(measure(TrF(L"从图库中移除「{0}」？", L"Pictures"), 24, 700) + 60, 460.0f, 640.0f);
    RecordTestResult(result, folders <= 1232 && import <= 1232,
                     L"英文版面：放宽后的卡片在 1280 宽的窗口里放得下：文件夹卡片 " + Fixed(folders) + L"、导入卡片 " +
                         Fixed(import) + L"（中文都是 600）；对话框「Remove “Pictures” from the Library?」" + Fixed(dialog) +
                         L"（中文 460）");

    // 15: the shortcuts overlay.
    struct Shortcut {
        const wchar_t* action;
        const wchar_t* keys;
    };
    const Shortcut shortcuts[] = {
        {L"多选", L"Ctrl+点击 / Shift+点击 / 拉框"},
        {L"原图 1:1 ↔ 适合屏幕", L"Z / 双击"},
        {L"向左 / 向右旋转（只改显示）", L"Ctrl+[ / Ctrl+]"},
        {L"色彩管理 开 / 关", L"Ctrl+Shift+M"},
        {L"撤销 / 重做", L"Ctrl+Z / Ctrl+Shift+Z"},
        {L"缩略图大小", L"Ctrl+滚轮 / + / -"},
        {L"下一张", L"→ / 空格 / 滚轮"},
        {L"打开照片", L"双击 / Enter"},
    };
    // The widest shortcut row, action plus all its key chips, must fit within this per-column
    // width.
    constexpr float kColumn = 309.3333f;
    float widest = 0;
    std::wstring widestAction;
    for (const Shortcut& shortcut : shortcuts) {
        const float width = ShortcutRowWidth(measure, shortcut.action, shortcut.keys);
        if (width > widest) {
            widest = width;
            // The translated action name is kept only to say in the report which row was widest.
            widestAction = Translated(shortcut.action);
        }
    }
    RecordTestResult(result, widest <= kColumn,
                     L"英文版面：快捷键一览三列放得下：一列至少 " + Fixed(widest) + L"（「" + widestAction +
                         L"」），窗口够宽时卡片 1040、三列每列 " + Fixed(kColumn));
}

void CheckCardButtonWidths(const TestResultList& result, const std::wstring& modePrefix) {
    // The factory lives until the end of the call, outliving the measure that holds its raw
    // pointer.
    const ComPtr<IDWriteFactory> factory = CreateFactory();
    CheckCardButtons(result, FactoryMeasure(factory.Get()), modePrefix);
}

void CheckEnglishLayout(const TestResultList& result) {
    const ComPtr<IDWriteFactory> factory = CreateFactory();
    CheckEnglishLayoutWith(result, FactoryMeasure(factory.Get()));
}
