/*
 * Tests the info panel's helpers: number trimming, the slide-in position, the labelled rows built
 * from a PhotoEntry, an Image and InfoPanelFacts, the scroll area those rows need, and when the
 * panel takes the mouse wheel. The fixture describes a decoded 6000 × 4000 photo under the
 * Simplified UI. Each test edits fields before calling InfoPanelRows, which reads them through the
 * pointers in facts. Rows are found by their Simplified label, which works only because the
 * fixture pins the UI language.
 */
#include "app/info_panel.h"

#include <gtest/gtest.h>

#include <functional>

#include "ui/scroll_edges.h"
#include "support/scoped_ui_language.h"

namespace {

TEST(InfoPanel, FormatTrimmedDropsTrailingZeros) {
    struct Case {
        double value;
        int decimals;
        const wchar_t* text;
    } cases[] = {
        {2.0, 1, L"2"},   {2.8, 1, L"2.8"}, {35.0, 1, L"35"},    {4.25, 2, L"4.25"},
        {10.0, 0, L"10"}, {0.04, 1, L"0"},  {100.5, 3, L"100.5"},
    };
    // FormatTrimmed rounds to the given decimals and then drops trailing zeros and a bare point.
    // For example, 0.04 at one decimal rounds to 0.0 and prints "0", and 100.5 at three decimals
    // prints "100.5" rather than "100.500".
    for (const Case& c : cases) EXPECT_EQ(FormatTrimmed(c.value, c.decimals), c.text) << c.value;
}

TEST(InfoPanel, SlidesInFromTheRight) {
    // The values fit a left edge of width − 320 × scale × t. At t 1 and scale 1.5 that is 1000 −
    // 480 = 520, at t 0.5 it is 1000 − 160 = 840, and at t 0 the panel sits at the right edge.
    EXPECT_FLOAT_EQ(InfoPanelLeft(1000, 0, 1), 1000);
    EXPECT_FLOAT_EQ(InfoPanelLeft(1000, 1, 1.5f), 520);
    EXPECT_FLOAT_EQ(InfoPanelLeft(1000, 0.5, 1), 840);
}

class InfoPanelRowsTest : public testing::Test {
protected:
    InfoPanelRowsTest() {
        entry.path = L"D:\\Photos\\IMG_0001.jpg";
        image.ok = true;
        image.fullWidth = 6000;
        image.fullHeight = 4000;
        image.fileSize = 12897485;  // 12.3 MB
        image.colorProfile = L"sRGB";
        // facts holds raw pointers to the fixture's own entry and image. A test that uses another
        // Image must point facts.image at it and keep that Image alive while rows are built, as
        // ExposureTexts does.
        facts.entry = &entry;
        facts.image = &image;
        facts.displayProfile = L"Dell U2720Q";
    }
    // The value of the row with the label, "<none>" when it is left out.
    std::wstring Value(const wchar_t* label) {
        // The rows are rebuilt on every call, so a field changed just before is seen. The first
        // row with a matching label wins.
        for (const InfoPanelRow& row : InfoPanelRows(facts)) {
            if (row.label == label) return row.value;
        }
        return L"<none>";
    }

    // This member is declared first, so the language is set before the other members are built and
    // restored only after they are destroyed.
    ScopedUiLanguage simplified{kUiSimplified};
    PhotoEntry entry;
    Image image;
    InfoPanelFacts facts;
};

TEST_F(InfoPanelRowsTest, PlainPhotoRowsInOrder) {
    std::vector<InfoPanelRow> rows = InfoPanelRows(facts);
    std::vector<std::wstring> labels;
    for (const InfoPanelRow& row : rows) labels.push_back(row.label);
    // Only rows with data appear, in this fixed order. The exposure rows stay out because the
    // fixture fills only the file, size and profile fields.
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"文件", L"评分", L"尺寸", L"文件大小", L"色彩空间", L"显示器配置"}));
    EXPECT_EQ(Value(L"文件"), L"IMG_0001.jpg");
    EXPECT_EQ(Value(L"评分"), L"未评分（按 1~5 打星）");
    EXPECT_EQ(Value(L"尺寸"), L"6000 × 4000（24.0 百万像素）");
    EXPECT_EQ(Value(L"文件大小"), L"12.3 MB");
    EXPECT_EQ(Value(L"色彩空间"), L"sRGB");
    EXPECT_EQ(Value(L"显示器配置"), L"Dell U2720Q");
    // With colour management off, a hint is appended to the display profile value rather than
    // added as a row of its own.
    facts.colorManagement = false;
    EXPECT_EQ(Value(L"显示器配置"), L"Dell U2720Q（色彩管理已关闭，按 Ctrl+Shift+M 打开）");
}

TEST_F(InfoPanelRowsTest, UndecodedOrMissingPhoto) {
    // An image that failed to decode, or no image at all, leaves only the file row. With no entry
    // there is nothing to show.
    image.ok = false;
    std::vector<InfoPanelRow> rows = InfoPanelRows(facts);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, L"文件");
    facts.image = nullptr;
    EXPECT_EQ(InfoPanelRows(facts).size(), 1u);
    facts.entry = nullptr;
    EXPECT_TRUE(InfoPanelRows(facts).empty());
}

TEST_F(InfoPanelRowsTest, RatingLabelAndFavourite) {
    // A rating of −1 is shown as a rejected text ahead of the colour label. A rating of 0 shows
    // only the label.
    entry.rating = -1;
    entry.label = L"紫";
    EXPECT_EQ(Value(L"评分"), L"已拒绝    紫 色标");
    entry.rating = 0;
    EXPECT_EQ(Value(L"评分"), L"紫 色标");
    // A positive rating goes into the row's stars field, leaving the text value to the colour
    // label alone.
    entry.rating = 3;
    for (const InfoPanelRow& row : InfoPanelRows(facts)) {
        if (row.label != L"评分") continue;
        EXPECT_EQ(row.stars, 3);  // stars, not a text value
        EXPECT_EQ(row.value, L"紫 色标");
    }
    EXPECT_EQ(Value(L"收藏"), L"<none>");
    facts.favorite = true;
    EXPECT_EQ(Value(L"收藏"), L"❤ 已收藏（按 . 取消）");
}

TEST_F(InfoPanelRowsTest, ExposureTexts) {
    struct Case {
        const char* what;
        std::function<void(Image&)> set;
        const wchar_t* label;
        const wchar_t* value;
    } cases[] = {
        {"aperture", [](Image& i) { i.fNumber = 2.8; }, L"光圈 · 快门 · 感光度", L"f/2.8"},
        {"whole aperture", [](Image& i) { i.fNumber = 8; }, L"光圈 · 快门 · 感光度", L"f/8"},
        {"exactly 0.3 s", [](Image& i) { i.exposureTime = 0.3; }, L"光圈 · 快门 · 感光度", L"0.3 秒"},
        {"a third", [](Image& i) { i.exposureTime = 1.0 / 3; }, L"光圈 · 快门 · 感光度", L"0.3 秒"},
        {"quarter", [](Image& i) { i.exposureTime = 0.25; }, L"光圈 · 快门 · 感光度", L"1/4 秒"},
        {"30 s", [](Image& i) { i.exposureTime = 30; }, L"光圈 · 快门 · 感光度", L"30 秒"},
        {"all three",
         [](Image& i) {
             i.fNumber = 5.6;
             i.exposureTime = 1.0 / 250;
             i.iso = 400;
         },
         L"光圈 · 快门 · 感光度", L"f/5.6    1/250 秒    ISO 400"},
        {"focal", [](Image& i) { i.focalLength = 35; }, L"焦距", L"35 mm"},
        {"focal tenth", [](Image& i) { i.focalLength = 4.3; }, L"焦距", L"4.3 mm"},
        {"no bias", [](Image& i) { i.exposureBias = 1; }, L"曝光补偿", L"<none>"},
        {"tiny bias",
         [](Image& i) {
             // The bias row needs hasExposureBias. A bias value set alone, as in the "no bias"
             // case, shows nothing.
             i.hasExposureBias = true;
             i.exposureBias = 0.04;
         },
         L"曝光补偿", L"0 EV"},
        {"minus bias",
         [](Image& i) {
             i.hasExposureBias = true;
             i.exposureBias = -0.33;
         },
         L"曝光补偿", L"\x2212" L"0.3 EV"},
        {"plus bias",
         [](Image& i) {
             i.hasExposureBias = true;
             i.exposureBias = 0.7;
         },
         L"曝光补偿", L"+0.7 EV"},
        {"program and metering",
         [](Image& i) {
             i.exposureProgram = 3;
             i.meteringMode = 5;
         },
         L"曝光模式 · 测光", L"光圈优先（A）    多区测光"},
        {"metering only", [](Image& i) { i.meteringMode = 3; }, L"曝光模式 · 测光", L"点测光"},
        {"unknown codes",
         [](Image& i) {
             // Codes the panel has no name for remove the whole row instead of being printed as
             // numbers.
             i.exposureProgram = 9;
             i.meteringMode = 255;
         },
         L"曝光模式 · 测光", L"<none>"},
        {"flash fired",
         [](Image& i) {
             i.whiteBalance = 0;
             // The flash part depends on the flash value. In these cases 0x19 gives the fired
             // text, 0x10 the not-fired text, and 0x20 leaves the flash part out.
             i.flash = 0x19;
         },
         L"白平衡 · 闪光灯", L"自动白平衡    闪光灯闪了"},
        {"flash off", [](Image& i) { i.flash = 0x10; }, L"白平衡 · 闪光灯", L"闪光灯未闪"},
        {"no flash unit", [](Image& i) { i.flash = 0x20; }, L"白平衡 · 闪光灯", L"<none>"},
        {"manual wb", [](Image& i) { i.whiteBalance = 1; }, L"白平衡 · 闪光灯", L"手动白平衡"},
        {"camera", [](Image& i) { i.camera = L"Canon EOS 40D"; }, L"相机", L"Canon EOS 40D"},
        {"date", [](Image& i) { i.dateTaken = L"2008:05:30 15:56:01"; }, L"拍摄时间", L"2008:05:30 15:56:01"},
        {"no file size", [](Image& i) { i.fileSize = 0; }, L"文件大小", L"<none>"},
    };
    for (const Case& c : cases) {
        // Each case starts from a copy of the fixture's image, so no field set by one case leaks
        // into the next.
        Image fresh = image;
        c.set(fresh);
        facts.image = &fresh;
        // All cases share this loop, so the case name goes into any failure message.
        EXPECT_EQ(Value(c.label), c.value) << c.what;
    }
}

TEST_F(InfoPanelRowsTest, CompanionsAreListedByName) {
    entry.companions = {L"D:\\Photos\\IMG_0001.CR2", L"D:\\Photos\\IMG_0001.DNG"};
    // Companions are listed by file name only, without their folder, joined with 、.
    EXPECT_EQ(Value(L"同名 RAW（删除时一起删）"), L"IMG_0001.CR2、IMG_0001.DNG");
}

TEST_F(InfoPanelRowsTest, EveryRowIsReachableByScrollingAtEightHundredPixels) {
    // Sets every optional field so the row list is as long as it gets. It then checks, at two
    // scales, that an 800 px window must scroll and that fully scrolling reaches the last row.
    entry.rating = 3;
    entry.companions = {L"D:\\Photos\\IMG_0001.CR2"};
    image.dateTaken = L"2008:05:30 15:56:01";
    image.camera = L"Canon EOS 40D";
    image.lens = L"EF-S 17-85mm";
    image.fNumber = 4;
    image.exposureTime = 0.01;
    image.iso = 200;
    image.focalLength = 35;
    image.hasExposureBias = true;
    image.exposureProgram = 2;
    image.meteringMode = 5;
    image.whiteBalance = 0;
    image.flash = 0x10;
    facts.favorite = true;
    const std::vector<InfoPanelRow> rows = InfoPanelRows(facts);
    ASSERT_EQ(rows.back().label, L"显示器配置");
    for (float scale : {1.0f, 1.5f}) {
        const double height = 800;
        InfoPanelScroll area = InfoPanelScrollArea(rows, height, scale);
        // Each row, the star row too, takes 61 DIP under the 8 DIP above the first.
        EXPECT_DOUBLE_EQ(area.contentHeight, (8 + 61.0 * rows.size()) * scale) << scale;
        // An offset of 0 clamps to the top, so only the bottom is cut.
        ScrollView start = ClampScrollView(0, area.contentHeight, area.visibleHeight);
        EXPECT_TRUE(start.cutBottom && !start.cutTop) << scale;
        // A huge offset clamps to the largest offset, so only the top is cut.
        ScrollView end = ClampScrollView(1e9, area.contentHeight, area.visibleHeight);
        EXPECT_TRUE(end.cutTop && !end.cutBottom) << scale;
        // The last value line ends 18 DIP above the window's bottom.
        const double lastValueBottom = area.rowsTop - end.offset + (61.0 * rows.size() - 18) * scale;
        EXPECT_NEAR(lastValueBottom, height - 18 * scale, 0.01) << scale;
    }
    // Only the file row: nothing to scroll in any window.
    facts.image = nullptr;
    // The lone file row fits in 300 px, so the requested 50 px clamps to a largest offset of 0.
    InfoPanelScroll small = InfoPanelScrollArea(InfoPanelRows(facts), 300, 1);
    EXPECT_DOUBLE_EQ(ClampScrollView(50, small.contentHeight, small.visibleHeight).maxOffset, 0);
}

// The panel takes the wheel only when it is open, no longer sliding, has rows that overflow
// (maxOffset above 0) and has the pointer at or right of its left edge. With the 320 DIP width
// from InfoPanelLeft, that edge is at 1280 − 320 = 960 at scale 1 and 2560 − 640 = 1920 at scale
// 2, so x 959 and 1900 go to the photo. At t 0.4 the wheel is refused even with the pointer over
// the panel.
TEST(InfoPanel, TakesTheWheelOnlyOverTheOpenOverflowingPanel) {
    struct Case {
        const char* what;
        bool open;
        double t;
        int x;
        double width;
        float scale;
        double maxOffset;
        bool owns;
    } cases[] = {
        {"over the panel", true, 1, 1000, 1280, 1, 100, true},
        {"on its left edge", true, 1, 960, 1280, 1, 100, true},
        {"left of it: the photo pages", true, 1, 959, 1280, 1, 100, false},
        {"rows fit: the wheel pages", true, 1, 1000, 1280, 1, 0, false},
        {"closing", false, 1, 1000, 1280, 1, 100, false},
        {"still sliding in", true, 0.4, 1270, 1280, 1, 100, false},
        {"scale 2 over", true, 1, 1930, 2560, 2, 100, true},
        {"scale 2 left of it", true, 1, 1900, 2560, 2, 100, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InfoPanelOwnsWheel(c.open, c.t, c.x, c.width, c.scale, c.maxOffset), c.owns) << c.what;
    }
}

}  // namespace
