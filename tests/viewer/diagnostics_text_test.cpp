/*
 * Checks that DiagnosticsText builds the info panel from a DiagnosticsInput, one line per part
 * that has input: position and file name, sizes with the decode mode, the full-detail line,
 * startup and navigation times, zoom, and key hints. The language is pinned so whole strings can
 * be compared.
 */
#include "viewer/diagnostics_text.h"

#include <gtest/gtest.h>

#include "support/scoped_ui_language.h"

namespace {

// Every line is present. Current 1 of count 4 shows as "2 / 4". Milliseconds round to whole
// numbers (41.6 → 42, 812.4 → 812, 180.2 → 180, 12.4 → 12), and a scale of 2 shows as 200%.
TEST(DiagnosticsText, AllLinesOfAFullResolutionView) {
    ScopedUiLanguage simplified(kUiSimplified);
    Image full;
    full.ok = true;
    full.fullWidth = 6000;
    full.fullHeight = 4000;
    full.width = 6000;
    full.height = 4000;
    full.decodeMs = 812.4;
    Image screen;
    screen.ok = true;
    screen.width = 1500;
    screen.height = 1000;
    screen.scaleDenominator = 4;
    screen.decodeMs = 41.6;
    DiagnosticsInput in;
    in.current = 1;
    in.count = 4;
    in.fileName = L"IMG_2.jpg";
    in.image = &full;
    in.screen = &screen;
    in.shownIsFull = true;
    in.startupMs = 180.2;
    in.lastNavMs = 12.4;
    in.lastNavHit = true;
    in.shownScale = 2;
    EXPECT_EQ(DiagnosticsText(in),
              L"2 / 4   IMG_2.jpg\n"
              L"原图 6000×4000   屏幕版 1500×1000（JPEG 直接缩小 1/4，解码 42 ms）\n"
              L"已载入原图细节 6000×4000（解码 812 ms）\n"
              L"启动到出图 180 ms\n"
              L"翻页到显示 12 ms（预读命中）\n"
              L"缩放 200%\n"
              L"←→ 翻页   滚轮缩放   双击 1:1   拖动平移   F 全屏   T 信息   Esc 退出");
}

// The table checks which mode wins. needsSharp with an embedded preview comes first, an embedded
// preview alone next, then the denominator, where 1 means a full decode shrunk afterwards.
TEST(DiagnosticsText, DecodeModesAndMissingParts) {
    ScopedUiLanguage simplified(kUiSimplified);
    struct Case {
        bool needsSharp, embedded;
        int denominator;
        const wchar_t* mode;
    } cases[] = {
        {true, true, 1, L"先显示内嵌预览，清晰版加载中"},
        {false, true, 8, L"用内嵌预览"},
        {false, false, 1, L"完整解码后缩小"},
        {false, false, 2, L"JPEG 直接缩小 1/2"},
    };
    for (const Case& c : cases) {
        Image image;
        image.ok = true;
        image.needsSharp = c.needsSharp;
        image.fromEmbedded = c.embedded;
        image.scaleDenominator = c.denominator;
        DiagnosticsInput in;
        in.image = &image;
        // The mode is matched between the opening parenthesis and the following comma, so the rest
        // of the line does not matter.
        EXPECT_NE(DiagnosticsText(in).find(std::wstring(L"（") + c.mode + L"，"), std::wstring::npos) << c.mode;
    }
    // Nothing shown, not timed: only the zoom and the key hints; a failed image adds nothing.
    Image failed;
    DiagnosticsInput none;
    none.image = &failed;
    // 0.3456 rounds to 35%.
    none.shownScale = 0.3456;
    EXPECT_EQ(DiagnosticsText(none),
              L"缩放 35%\n←→ 翻页   滚轮缩放   双击 1:1   拖动平移   F 全屏   T 信息   Esc 退出");
    DiagnosticsInput slow;
    slow.lastNavMs = 90;
    // With lastNavHit left false, the navigation line carries the miss suffix instead of the
    // prefetch-hit one.
    EXPECT_NE(DiagnosticsText(slow).find(L"翻页到显示 90 ms（现解码）\n"), std::wstring::npos);
}

}  // namespace
