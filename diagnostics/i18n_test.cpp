/*
 * Checks the translation layer in each UI language and writes the results to a report file.
 * RunI18nTest runs five steps in a fixed order: table checks, simplified, English, traditional,
 * then simplified again. Each language step first calls SetUiLanguage and then probes Tr, TrCtx,
 * TrF, TrN, the font face, date headings and export file names. Every check is recorded through
 * one TestResultList that refers to the run's pass and fail counters and detail lines, so all
 * steps add to the same totals. The row checkers take their lookup and conversion functions as
 * parameters, so they run apart from the active language.
 */
#include "diagnostics/i18n_test.h"

#include "i18n/message_format.h"
#include "i18n/text_format.h"
#include "i18n/translate.h"
#include "i18n/ui_font.h"
#include "i18n/ui_language.h"
#include "base/number_format.h"
#include "diagnostics/i18n_text_fit.h"

#include <cwchar>
#include <string_view>

// Mainland wording written in traditional characters. CheckTraditionalRows searches every
// traditional value for each of these terms and counts one hit per term found, so a value that
// holds two of them adds two to the mainland count.
const wchar_t* const kMainlandTerms[kMainlandTermCount] = {
    L"文件夾", L"導入", L"導出", L"默認", L"設置", L"信息", L"視頻", L"屏幕", L"鼠標",
    L"快捷鍵", L"軟件", L"菜單", L"程序", L"窗口", L"硬盤", L"磁盤", L"相冊", L"回收站",
    L"粘貼", L"裁剪", L"對比度", L"打開", L"網絡", L"內存", L"保存", L"縮略圖", L"撤銷",
    L"列表", L"文件", L"復制", L"全屏", L"質量", L"添加", L"新建", L"重命名",
};

// Pairs a simplified table key with the traditional text that the lookup must return for it.
// CheckTaiwanTerms compares the whole returned string with the second member. Some pairs have the
// same text on both sides, for words written alike in both scripts.
const TaiwanTerm kTaiwanTerms[kTaiwanTermCount] = {
    {L"文件夹", L"資料夾"},   {L"导入", L"匯入"},     {L"导出", L"匯出"},
    {L"删除", L"刪除"},       {L"相册", L"相簿"},     {L"自动", L"自動"},
    {L"裁剪", L"裁切"},       {L"滤镜", L"濾鏡"},     {L"调整", L"調整"},
    {L"曝光", L"曝光"},       {L"对比度", L"對比"},   {L"高光", L"亮部"},
    {L"阴影", L"陰影"},       {L"饱和度", L"飽和度"}, {L"锐化", L"銳利化"},
    {L"暗角", L"暈映"},       {L"白平衡", L"白平衡"}, {L"曲线", L"曲線"},
    {L"已隐藏", L"已隱藏"},   {L"图库", L"圖庫"},     {L"复制", L"拷貝"},
    {L"收藏", L"喜好項目"},   {L"还原到原始", L"回復成原始狀態"},
    {L"照片信息", L"照片資訊"}, {L"快捷键", L"快速鍵"}, {L"全屏", L"全螢幕"},
    {L"文件", L"檔案"},       {L"完成", L"完成"},     {L"撤销", L"復原"},
    {L"选项", L"選項"},       {L"原图 1:1 ↔ 适合屏幕", L"原圖 1:1 ↔ 適合螢幕"},
};

namespace {

// A null pointer becomes an empty string, so the comparisons and concatenations below never
// receive null.
std::wstring Text(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }
std::wstring Number(int64_t value) { return WideDecimalText(value); }

// The part of a key after its context, or the whole key.
std::wstring_view KeyText(std::wstring_view key) {
    // Splits at the first bar, so "panel|照片信息" gives "照片信息". A key without a bar comes back whole.
    const size_t bar = key.find(L'|');
    return bar == std::wstring_view::npos ? key : key.substr(bar + 1);
}

void Record(const TestResultList& result, bool ok, const std::wstring& text) { RecordTestResult(result, ok, text); }

// Tr of every English-table key that did not come back as the very same pointer.
int ChangedKeys() {
    size_t count = 0;
    const TranslationRow* rows = EnglishTable(count);
    int changed = 0;
    // Compares pointers, not text. A row counts as changed whenever Tr hands back any other
    // pointer, even one holding equal text; in simplified mode the key itself is expected back.
    for (size_t i = 0; i < count; ++i) changed += Tr(rows[i].key) != rows[i].key;
    return changed;
}

// A key that no row has; compared by pointer.
const wchar_t* const kAbsentKey = L"表里没有的一句中文";

void StepEnglishTable(const TestResultList& result) {
    size_t count = 0;
    const TranslationRow* rows = EnglishTable(count);
    // CheckEnglishRows appends one detail line per faulty row to result.lines. The Record calls
    // below add only the totals, and an empty table fails the first of them.
    const EnglishTableCounts counts = CheckEnglishRows(rows, count, result.lines);
    const std::wstring n = Number(static_cast<int64_t>(count));
    Record(result, count > 0, L"对照表共 " + n + L" 条");
    Record(result, counts.duplicates == 0, L"对照表没有重复的中文（" + Number(counts.duplicates) + L" 条重复）");
    Record(result, counts.empty == 0, L"每一条英文都不为空（" + Number(counts.empty) + L" 条是空的）");
    Record(result, counts.cjk == 0, L"英文里不含中日韩字符（" + Number(counts.cjk) + L" 条含有）");
    Record(result, counts.placeholders == 0,
           L"每一条英文的占位符 {0} {1} … 和中文一致（" + Number(counts.placeholders) + L" 条不一致）");
    Record(result, counts.plurals == 0,
           L"单复数条目都是「单数|复数」两段、都不空（" + Number(counts.plurals) + L" 条不对）");
}

void StepSimplified(const TestResultList& result) {
    // The language is switched before any probe, because every expected string below depends on
    // it.
    SetUiLanguage(kUiSimplified);
    Record(result, !UiEnglish(), L"强制中文：UiEnglish() == false");
    const int changed = ChangedKeys();
    Record(result, changed == 0, L"中文模式下 Tr 对表里每一条都原样返回同一个指针（" + Number(changed) + L" 条变了）");
    Record(result, Tr(kAbsentKey) == kAbsentKey, L"中文模式：表里没有的原样返回");
    CheckEqualText(result, Text(TrCtx(L"panel", L"照片信息")), L"照片信息", L"中文模式：TrCtx 原样返回");
    CheckEqualText(result, Text(Tr(L"图库")), L"图库", L"中文模式：Tr(图库)");
    CheckEqualText(result, TrF(L"版本 {0}", L"0.1.9"), L"版本 0.1.9", L"中文模式：TrF 一个参数");
    CheckEqualText(result, TrF(L"{0} / {1} · 筛选：{2}", 3, 120, L"只看收藏"), L"3 / 120 · 筛选：只看收藏",
                   L"中文模式：TrF 三个参数");
    CheckEqualText(result, TrN(L"筛选：{1}（{0} 张）", 7, L"只看收藏"), L"筛选：只看收藏（7 张）",
                   L"中文模式：TrN 语序（{1} 在 {0} 前面）");
    // In simplified mode the count does not change the wording: 1, 2 and 1000 all give the same
    // measure word.
    for (int n : {1, 2, 1000})
        CheckEqualText(result, TrN(L"{0} 张照片", n), Number(n) + L" 张照片", L"中文模式：TrN 数量 " + Number(n));
    CheckEqualText(result, Text(UiFontFace()), L"Microsoft YaHei UI", L"中文模式：字体");
    // MakeSystemTime fills in the weekday, which FormatPhotoCount prints, so 2023-09-07 must come
    // out as Thursday.
    const SYSTEMTIME day = MakeSystemTime(2023, 9, 7);
    // Judging by the expected strings, a second argument of 1 gives the per-day heading and 0
    // gives the per-month heading.
    CheckEqualText(result, FormatYearMonth(day, 1), L"2023年9月7日", L"中文模式：按日的日期标题");
    CheckEqualText(result, FormatPhotoCount(day, 1, 113), L"星期四 · 113 张", L"中文模式：按日的第二行");
    CheckEqualText(result, FormatYearMonth(day, 0), L"2023年9月", L"中文模式：按月的标题");
    CheckEqualText(result, FormatPhotoCount(day, 0, 1), L"1 张", L"中文模式：按月的第二行");
    CheckEqualText(result, EditedFileName(L"IMG_0001", 1), L"IMG_0001-编辑.jpg", L"中文模式：导出自动起名");
    CheckEqualText(result, EditedFileName(L"IMG_0001", 2), L"IMG_0001-编辑 2.jpg", L"中文模式：导出自动起名（重名）");
    CheckCardButtonWidths(result, L"中文模式：");
}

void StepEnglish(const TestResultList& result) {
    SetUiLanguage(kUiEnglish);
    Record(result, UiEnglish(), L"强制英文：UiEnglish() == true");
    size_t count = 0;
    const TranslationRow* rows = EnglishTable(count);
    int wrong = 0;
    for (size_t i = 0; i < count; ++i) {
        // Compares text rather than pointers, and goes through LookupTableKey so that keys
        // carrying a context are looked up with TrCtx.
        if (Text(LookupTableKey(rows[i].key)) == Text(rows[i].value)) continue;
        result.lines.push_back(L"    查表结果不对：" + Text(rows[i].key));
        ++wrong;
    }
    Record(result, wrong == 0, L"英文模式下 Tr / TrCtx 对表里每一条都返回表里的英文（" + Number(wrong) + L" 条不对）");
    Record(result, Tr(kAbsentKey) == kAbsentKey, L"英文模式：表里没有的返回原文");
    CheckEqualText(result, Text(Tr(L"图库")), L"Library", L"英文模式：Tr(图库)");
    CheckEqualText(result, Text(TrCtx(L"panel", L"照片信息")), L"Info", L"英文模式：TrCtx(panel, 照片信息)");
    // The same Chinese key gives "Info" with the panel context and "Get Info" without one. The
    // next check shows that a context with no entry of its own falls back to the plain entry.
    CheckEqualText(result, Text(Tr(L"照片信息")), L"Get Info", L"英文模式：Tr(照片信息)（菜单）");
    CheckEqualText(result, Text(TrCtx(L"side", L"收藏")), L"Favorites", L"英文模式：侧栏「收藏」");
    CheckEqualText(result, Text(TrCtx(L"side", L"图库")), L"Library", L"英文模式：TrCtx 没有带场合的条目时退回普通条目");
    CheckEqualText(result, TrF(L"版本 {0}", L"0.1.9"), L"Version 0.1.9", L"英文模式：TrF 一个参数");
    // The argument is translated beforehand with Tr, since the expected strings contain its
    // English form.
    const wchar_t* favoritesOnly = Tr(L"只看收藏");
    CheckEqualText(result, TrF(L"{0} / {1} · 筛选：{2}", 3, 120, favoritesOnly), L"3 / 120 · Filter: Favorites Only",
                   L"英文模式：TrF 三个参数");
    CheckEqualText(result, TrN(L"筛选：{1}（{0} 张）", 7, favoritesOnly), L"Filter: Favorites Only (7 photos)",
                   L"英文模式：TrN 带额外参数");
    // TrN picks the singular form for 1 and the plural form for 2 and 1000.
    CheckEqualText(result, TrN(L"{0} 张照片", 1), L"1 photo", L"英文模式：单数 1 photo");
    CheckEqualText(result, TrN(L"{0} 张照片", 2), L"2 photos", L"英文模式：复数 2 photos");
    CheckEqualText(result, TrN(L"{0} 张照片", 1000), L"1000 photos", L"英文模式：复数 1000 photos");
    CheckEqualText(result, TrN(L"导出 {0} 张照片…", 1), L"Export 1 Photo…", L"英文模式：Export 1 Photo…");
    CheckEqualText(result, TrN(L"导出 {0} 张照片…", 3), L"Export 3 Photos…", L"英文模式：Export 3 Photos…");
    CheckEqualText(result, TrN(L"{0} 星以上", 1), L"1 Star & Up", L"英文模式：1 Star & Up");
    CheckEqualText(result, TrN(L"{0} 星以上", 4), L"4 Stars & Up", L"英文模式：4 Stars & Up");
    const std::wstring font = Text(UiFontFace());
    // Either face name is accepted, so this check passes on systems with or without the variable
    // font.
    Record(result, font == L"Segoe UI Variable Text" || font == L"Segoe UI", L"英文模式：字体是 " + font);

    const SYSTEMTIME day = MakeSystemTime(2023, 9, 7);
    const SYSTEMTIME leap = MakeSystemTime(2024, 2, 29);
    const SYSTEMTIME newYear = MakeSystemTime(2026, 1, 1);
    CheckEqualText(result, EnDateLong(day), L"September 7, 2023", L"英文日期：EnDateLong");
    CheckEqualText(result, EnMonthYear(day), L"September 2023", L"英文日期：EnMonthYear");
    CheckEqualText(result, Text(WeekdayName(day.wDayOfWeek)), L"Thursday", L"英文日期：2023-09-07 是 Thursday");
    CheckEqualText(result, FormatYearMonth(day, 1), L"September 7, 2023", L"英文模式：按日的日期标题");
    CheckEqualText(result, FormatPhotoCount(day, 1, 113), L"Thursday · 113 photos", L"英文模式：按日的第二行");
    CheckEqualText(result, FormatPhotoCount(day, 1, 1), L"Thursday · 1 photo", L"英文模式：按日的第二行（1 张）");
    CheckEqualText(result, FormatYearMonth(day, 0), L"September 2023", L"英文模式：按月的标题");
    // The month line prints 1000 as "1,000", whereas TrN above gives "1000 photos" without a
    // separator.
    CheckEqualText(result, FormatPhotoCount(day, 0, 1000), L"1,000 photos", L"英文模式：按月的第二行（千位分隔）");
    // The leap day and New Year's Day check the date text and weekday beyond the ordinary case;
    // both days are Thursdays.
    CheckEqualText(result, FormatYearMonth(leap, 1), L"February 29, 2024", L"英文日期：闰日");
    CheckEqualText(result, FormatPhotoCount(leap, 1, 2), L"Thursday · 2 photos", L"英文日期：2024-02-29 是 Thursday");
    CheckEqualText(result, FormatYearMonth(newYear, 1) + L" / " + FormatPhotoCount(newYear, 1, 5),
                   L"January 1, 2026 / Thursday · 5 photos", L"英文日期：2026-01-01");
    CheckEqualText(result, EditedFileName(L"IMG_0001", 1), L"IMG_0001-edited.jpg", L"英文模式：导出自动起名");
    CheckEqualText(result, EditedFileName(L"IMG_0001", 2), L"IMG_0001-edited 2.jpg", L"英文模式：导出自动起名（重名）");
    CheckEnglishLayout(result);
}

void StepTraditional(const TestResultList& result) {
    SetUiLanguage(kUiTraditional);
    Record(result, UiHant() && !UiEnglish(), L"强制繁体：UiHant() == true，UiEnglish() == false");
    size_t englishCount = 0, traditionalCount = 0;
    const TranslationRow* english = EnglishTable(englishCount);
    const TranslationRow* traditional = TraditionalTable(traditionalCount);
    // CheckTraditionalRows pairs the two tables row by row by index, so the row counts must match
    // for that pairing to cover every row.
    Record(result, englishCount == traditionalCount,
           L"繁体表和英文表条数一样：繁体 " + Number(static_cast<int64_t>(traditionalCount)) + L"，英文 " +
               Number(static_cast<int64_t>(englishCount)));
    TraditionalTableCounts counts;
    // An empty traditional table skips the row checks, and the counts then stay as constructed.
    if (traditionalCount > 0)
        counts = CheckTraditionalRows(traditional, traditionalCount, english, englishCount, ConvertToTraditional,
                                      LookupTableKey, result.lines);
    Record(result, counts.keys == 0, L"繁体表的键和英文表逐条一致（" + Number(counts.keys) + L" 条不一致）");
    Record(result, counts.empty == 0, L"每一条都有繁体、不为空（" + Number(counts.empty) + L" 条是空的）");
    Record(result, counts.bars == 0, L"繁体里没有「|」（" + Number(counts.bars) + L" 条有）");
    Record(result, counts.placeholders == 0,
           L"每一条繁体的占位符 {0} {1} … 和简体一致（" + Number(counts.placeholders) + L" 条不一致）");
    Record(result, counts.simplified == 0,
           L"繁体再转一次繁体（LCMapStringEx zh-TW）保持不变，没有残留简体字（" + Number(counts.simplified) +
               L" 条有残留）");
    Record(result, counts.mainland == 0, L"繁体里没有大陆用词（" + Number(counts.mainland) + L" 处）");
    Record(result, counts.lookups == 0,
           L"繁体模式下 Tr / TrCtx 对表里每一条都返回表里的繁体（" + Number(counts.lookups) + L" 条不对）");
    // Always recorded as passed. It only reports how many rows read the same in both scripts.
    Record(result, true,
           L"（参考）繁体和简体完全一样的条目有 " + Number(counts.identical) + L" 条（简繁同形的词，如「好」「取消」）");

    // Tr is passed as the lookup, so the terms are checked against the traditional mode that is
    // now active.
    const int wrongTerms = CheckTaiwanTerms(Tr, result.lines);
    Record(result, wrongTerms == 0, L"台湾用词抽查 " + Number(static_cast<int64_t>(kTaiwanTermCount)) + L" 个词（" +
                                        Number(wrongTerms) + L" 个不对）");

    Record(result, Tr(kAbsentKey) == kAbsentKey, L"繁体模式：表里没有的返回原文");
    CheckEqualText(result, TrF(L"版本 {0}", L"0.1.9"), L"版本 0.1.9", L"繁体模式：TrF 一个参数");
    const wchar_t* favoritesOnly = Tr(L"只看收藏");
    CheckEqualText(result, TrF(L"{0} / {1} · 筛选：{2}", 3, 120, favoritesOnly), L"3 / 120 · 篩選：只看喜好項目",
                   L"繁体模式：TrF 三个参数");
    CheckEqualText(result, TrF(L"{0}（错误码 0x{1}）", L"X", L"1F"), L"X（錯誤碼 0x1F）", L"繁体模式：TrF 参数紧挨着文字");
    CheckEqualText(result, TrN(L"筛选：{1}（{0} 张）", 7, favoritesOnly), L"篩選：只看喜好項目（7 張）",
                   L"繁体模式：TrN 语序（{1} 在 {0} 前面）");
    // Traditional has no plural forms, so every count gives the same measure word and wording.
    for (int n : {1, 2, 1000}) {
        CheckEqualText(result, TrN(L"{0} 张照片", n), Number(n) + L" 張照片",
                       L"繁体模式：TrN 数量 " + Number(n) + L"（没有单复数）");
        CheckEqualText(result, TrN(L"导出 {0} 张照片…", n), L"匯出 " + Number(n) + L" 張照片…",
                       L"繁体模式：TrN 导出 " + Number(n));
    }
    CheckEqualText(result, TrN(L"{0} 星以上", 4), L"4 星以上", L"繁体模式：TrN 4 星以上");
    CheckEqualText(result, TrN(L"已导出 {0} 张到「{1}」", 2, L"D:"), L"已匯出 2 張到「D:」", L"繁体模式：TrN 带额外参数");
    CheckEqualText(result, Text(UiFontFace()), L"Microsoft JhengHei UI", L"繁体模式：字体是微软正黑体");
    CheckEqualText(result, Text(UiLocaleName()), L"zh-tw", L"繁体模式：DirectWrite 语言区域名");
    const SYSTEMTIME day = MakeSystemTime(2023, 9, 7);
    const SYSTEMTIME leap = MakeSystemTime(2024, 2, 29);
    CheckEqualText(result, FormatYearMonth(day, 1), L"2023年9月7日", L"繁体模式：按日的日期标题");
    CheckEqualText(result, FormatPhotoCount(day, 1, 113), L"星期四 · 113 張", L"繁体模式：按日的第二行");
    CheckEqualText(result, FormatYearMonth(day, 0), L"2023年9月", L"繁体模式：按月的标题");
    CheckEqualText(result, FormatPhotoCount(day, 0, 1), L"1 張", L"繁体模式：按月的第二行");
    CheckEqualText(result, FormatYearMonth(leap, 1) + L" / " + FormatPhotoCount(leap, 1, 2),
                   L"2024年2月29日 / 星期四 · 2 張", L"繁体模式：闰日");
    CheckEqualText(result, EditedFileName(L"IMG_0001", 1), L"IMG_0001-編輯.jpg", L"繁体模式：导出自动起名");
    CheckEqualText(result, EditedFileName(L"IMG_0001", 2), L"IMG_0001-編輯 2.jpg", L"繁体模式：导出自动起名（重名）");
    CheckCardButtonWidths(result, L"繁体模式：");
}

void StepSimplifiedAgain(const TestResultList& result) {
    SetUiLanguage(kUiSimplified);
    // Switching back must clear both the English flag and the traditional flag. The checks below
    // confirm that no traditional text, font or locale name is left over from the previous step.
    Record(result, !UiEnglish() && !UiHant(), L"再强制简体：UiEnglish() == false，UiHant() == false");
    const int changed = ChangedKeys();
    Record(result, changed == 0, L"简体模式下 Tr 对表里每一条仍原样返回同一个指针（" + Number(changed) + L" 条变了）");
    CheckEqualText(result, TrF(L"版本 {0}", L"0.1.9"), L"版本 0.1.9", L"简体模式：TrF");
    CheckEqualText(result, TrN(L"{0} 张照片", 2), L"2 张照片", L"简体模式：TrN 仍是「张」");
    CheckEqualText(result, Text(UiFontFace()), L"Microsoft YaHei UI", L"简体模式：字体仍是微软雅黑");
    CheckEqualText(result, Text(UiLocaleName()), L"zh-cn", L"简体模式：语言区域名");
    CheckEqualText(result, FormatPhotoCount(MakeSystemTime(2023, 9, 7), 1, 113), L"星期四 · 113 张",
                   L"简体模式：按日的第二行仍是「张」");
    CheckEqualText(result, EditedFileName(L"IMG_0001", 1), L"IMG_0001-编辑.jpg", L"简体模式：导出自动起名仍是「-编辑」");
}

}  // namespace

std::set<int> PlaceholderSet(std::wstring_view text) {
    std::set<int> digits;
    // Collects only single-digit placeholders, so "{0} / {1}" gives {0, 1} while "{10}" adds
    // nothing. The bound i + 2 < size also keeps strings shorter than three characters out of the
    // loop.
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == L'{' && text[i + 1] >= L'0' && text[i + 1] <= L'9' && text[i + 2] == L'}')
            digits.insert(text[i + 1] - L'0');
    return digits;
}

SYSTEMTIME MakeSystemTime(int year, int month, int day) {
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    FILETIME file{};
    SYSTEMTIME filled{};
    // Converting to FILETIME and back fills in wDayOfWeek, which the caller cannot set by hand. If
    // either conversion fails, as it does for an invalid date, the caller gets its own fields back
    // with the weekday left at 0.
    if (SystemTimeToFileTime(&date, &file) && FileTimeToSystemTime(&file, &filled)) return filled;
    return date;
}

void CheckEqualText(const TestResultList& result, const std::wstring& got, const std::wstring& expected,
                    const std::wstring& label) {
    // The label is followed by the result and the expected text, so a failing line shows both
    // strings.
    RecordTestResult(result, got == expected, label + L"：得到「" + got + L"」，应为「" + expected + L"」");
}

EnglishTableCounts CheckEnglishRows(const TranslationRow* rows, size_t count, std::vector<std::wstring>& details) {
    EnglishTableCounts counts;
    std::set<std::wstring_view> seen;
    for (size_t i = 0; i < count; ++i) {
        const std::wstring key = Text(rows[i].key);
        const std::wstring value = Text(rows[i].value);
        // Duplicate keys are detected by the text they point to. A null key counts as the empty
        // key, so a second null row or a second empty key is a duplicate.
        if (!seen.insert(rows[i].key ? std::wstring_view(rows[i].key) : std::wstring_view()).second) {
            details.push_back(L"    重复的条目：" + key);
            ++counts.duplicates;
        }
        if (value.empty()) {
            details.push_back(L"    英文是空的：" + key);
            ++counts.empty;
        }
        if (HasCjk(value.c_str())) {
            details.push_back(L"    英文里有中日韩字符：" + key + L" → " + value);
            ++counts.cjk;
        }
        // The allowed placeholders come from the key with its context removed, so the context part
        // never contributes placeholders.
        const std::set<int> wanted = PlaceholderSet(KeyText(key));
        std::vector<std::wstring_view> forms;
        const std::wstring_view all(value);
        // A bar splits the English into singular and plural at its first occurrence. "{0}
        // photo|{0} photos" passes, while "|x", "x|" or "a|b|c" each count as a bad plural.
        const size_t bar = all.find(L'|');
        if (bar == std::wstring_view::npos) {
            forms.push_back(all);
        } else {
            forms.push_back(all.substr(0, bar));
            forms.push_back(all.substr(bar + 1));
            if (forms[0].empty() || forms[1].empty() || forms[1].find(L'|') != std::wstring_view::npos) {
                details.push_back(L"    单复数写法不对：" + key + L" → " + value);
                ++counts.plurals;
            }
        }
        // Each form must carry exactly the key's placeholders. The loop stops at the first
        // mismatch, so a row adds at most one to the placeholder count.
        for (std::wstring_view form : forms) {
            if (PlaceholderSet(form) == wanted) continue;
            details.push_back(L"    占位符和中文对不上：" + key + L" → " + value);
            ++counts.placeholders;
            break;
        }
    }
    return counts;
}

const wchar_t* LookupTableKey(const wchar_t* key) {
    // A null key is treated as an empty view, which has no bar, so it goes down the plain Tr path.
    const std::wstring_view view = key ? std::wstring_view(key) : std::wstring_view();
    const size_t bar = view.find(L'|');
    if (bar == std::wstring_view::npos) return Tr(key);
    const std::wstring context(view.substr(0, bar));
    // The text part is passed as a pointer into the original key just past the bar, while the
    // context is copied so that it can be null-terminated.
    return TrCtx(context.c_str(), key + bar + 1);
}

bool ConvertToTraditional(const std::wstring& text, std::wstring& converted) {
    converted.clear();
    // Empty text succeeds at once with an empty result, so the size query below always gets a
    // non-empty string.
    if (text.empty()) return true;
    const int length = static_cast<int>(text.size());
    // The first call, with a null buffer and a size of 0, asks only for the needed length; the
    // second call fills a buffer of exactly that size.
    const int needed =
        LCMapStringEx(L"zh-TW", LCMAP_TRADITIONAL_CHINESE, text.c_str(), length, nullptr, 0, nullptr, nullptr, 0);
    if (needed <= 0) return false;
    std::wstring buffer(static_cast<size_t>(needed), L'\0');
    const int written = LCMapStringEx(L"zh-TW", LCMAP_TRADITIONAL_CHINESE, text.c_str(), length, buffer.data(), needed,
                                      nullptr, nullptr, 0);
    if (written <= 0) return false;
    // The buffer is trimmed to the count actually written, in case it is smaller than the size
    // query returned.
    buffer.resize(static_cast<size_t>(written));
    converted = std::move(buffer);
    return true;
}

TraditionalTableCounts CheckTraditionalRows(const TranslationRow* traditional, size_t traditionalCount,
                                            const TranslationRow* english, size_t englishCount,
                                            const TextConversion& convert, const KeyLookup& lookup,
                                            std::vector<std::wstring>& details) {
    TraditionalTableCounts counts;
    // Only rows present in both tables are compared, so extra rows in the longer table are never
    // examined.
    for (size_t i = 0; i < traditionalCount && i < englishCount; ++i) {
        const std::wstring key = Text(traditional[i].key);
        const std::wstring value = Text(traditional[i].value);
        if (key != Text(english[i].key)) {
            details.push_back(L"    繁体表和英文表的第 " + Number(static_cast<int64_t>(i + 1)) + L" 条键不一样：" + key);
            ++counts.keys;
        }
        if (value.empty()) {
            details.push_back(L"    繁体是空的：" + key);
            ++counts.empty;
        }
        if (value.find(L'|') != std::wstring::npos) {
            details.push_back(L"    繁体里不能有「|」（繁体没有单复数）：" + key);
            ++counts.bars;
        }
        if (PlaceholderSet(value) != PlaceholderSet(KeyText(key))) {
            details.push_back(L"    占位符和简体对不上：" + key + L" → " + value);
            ++counts.placeholders;
        }
        // Converting a correct traditional value again must leave it unchanged. A failed
        // conversion is counted as leftover simplified text as well.
        if (!value.empty()) {
            std::wstring converted;
            const bool ok = convert(value, converted);
            if (!ok || converted != value) {
                details.push_back(L"    繁体里有简体字：" + key + L" → " + value + L"（再转一次变成 " + converted + L"）");
                ++counts.simplified;
            }
        }
        for (const wchar_t* term : kMainlandTerms) {
            if (value.find(term) == std::wstring::npos) continue;
            details.push_back(L"    繁体里有大陆用词「" + std::wstring(term) + L"」：" + key + L" → " + value);
            ++counts.mainland;
        }
        // Counts rows whose traditional text equals the simplified key text and contains CJK
        // characters. Rows with no Chinese at all are left out of this count.
        if (value == KeyText(key) && HasCjk(value.c_str())) ++counts.identical;
        // Looks up the English table's key at the same index, so this check also relies on the two
        // tables being in the same order.
        if (Text(lookup(english[i].key)) != value) {
            details.push_back(L"    繁体模式查表结果不对：" + key);
            ++counts.lookups;
        }
    }
    return counts;
}

int CheckTaiwanTerms(const KeyLookup& lookup, std::vector<std::wstring>& details) {
    int wrong = 0;
    for (const TaiwanTerm& term : kTaiwanTerms) {
        const std::wstring got = Text(lookup(term.key));
        if (got == term.traditional) continue;
        details.push_back(L"    用词不对：" + std::wstring(term.key) + L" → " + got + L"，应为 " + term.traditional);
        ++wrong;
    }
    return wrong;
}

int RunI18nTest(const std::wstring& reportPath) {
    int32_t passed = 0, failed = 0;
    std::vector<std::wstring> lines;
    // The list refers to the three locals. That is why the steps can add results through a const
    // reference, and why the totals are ready here once the steps return.
    const TestResultList result{passed, failed, lines};

    StepEnglishTable(result);
    StepSimplified(result);
    StepEnglish(result);
    StepTraditional(result);
    StepSimplifiedAgain(result);
    SetUiLanguage(-1);

    ReportFile report;
    // The report is written only after every step has run. If the file cannot be opened, the test
    // results are dropped and the report-failure code is returned.
    if (!report.Open(reportPath, ReportMode::Replace)) return kTestExitReportFailed;
    std::wstring text = L"通过 " + Number(passed) + L"，失败 " + Number(failed) + L"\n";
    for (const std::wstring& line : lines) text += line + L"\n";
    report.Write(text);
    report.Close();
    // The exit code depends only on the number of failed checks. The first report line gives the
    // pass and fail totals, followed by the detail lines in the order they were recorded.
    return VerdictExitCode(failed);
}
