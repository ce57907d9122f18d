#include "edit/engine/export_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportRules, OutputSizeFitsTheLongEdgeWithoutEnlarging) {
    struct Case {
        float width, height;
        uint32_t maxEdge;
        uint32_t expectedWidth, expectedHeight;
    } cases[] = {
        {6000, 4000, 2048, 2048, 1365},  // 4000 x 0.3413 = 1365.33
        {4000, 6000, 2048, 1365, 2048},
        {1, 5000, 640, 1, 640},          // the short side never drops below 1
        {3000, 2000, 0, 3000, 2000},
        {3000, 2000, 4096, 3000, 2000},
        {3000, 2000, 3000, 3000, 2000},
        {1199.995f, 800, 0, 1200, 800},  // the allowance for a crop's rounding
        {1199.98f, 800, 0, 1199, 800},
        {0.2f, 0.0f, 0, 1, 1},
        {3264, 2448, 640, 640, 480},
        {2448, 3264, 640, 480, 640},
    };
    for (const Case& c : cases) {
        const ExportSize size = ExportOutputSize(c.width, c.height, c.maxEdge);
        EXPECT_EQ(size.width, c.expectedWidth) << c.width << " x " << c.height << " at " << c.maxEdge;
        EXPECT_EQ(size.height, c.expectedHeight) << c.width << " x " << c.height << " at " << c.maxEdge;
        EXPECT_EQ(size.scale < 1.0f, c.maxEdge != 0 && std::max(c.width, c.height) > float(c.maxEdge) + 0.5f);
    }
}

TEST(ExportRules, WatermarkTextGrowsWithTheExportDownToTwelvePixels) {
    EXPECT_FLOAT_EQ(WatermarkFontSize(640, 427), 14.08f);
    EXPECT_FLOAT_EQ(WatermarkFontSize(427, 640), 14.08f);
    EXPECT_FLOAT_EQ(WatermarkFontSize(400, 300), 12.0f);
}

TEST(ExportRules, AutomaticNamesGoBesideTheSourceWhicheverSlashItUses) {
    struct Case {
        const wchar_t* source;
        const wchar_t* folder;
        const wchar_t* stem;
    } cases[] = {
        {L"C:\\photos\\photo.jpg", L"C:\\photos\\", L"photo"},
        {L"C:/photos/a.b.jpg", L"C:/photos/", L"a.b"},
        {L"C:\\photos/sub\\IMG_1", L"C:\\photos/sub\\", L"IMG_1"},
        {L"photo.jpeg", L"", L"photo"},
        {L"C:\\dotted.folder\\noext", L"C:\\dotted.folder\\", L"noext"},
    };
    for (const Case& c : cases) {
        const ExportNameParts parts = SplitExportSource(c.source);
        EXPECT_EQ(parts.folder, c.folder) << c.source;
        EXPECT_EQ(parts.stem, c.stem) << c.source;
    }
}

TEST(ExportRules, SequenceNamesPadToTheDigitsOfTheTotal) {
    EXPECT_EQ(SequenceFileName(L"Trip", 1, 12), L"Trip 001");
    EXPECT_EQ(SequenceFileName(L"Trip", 12, 12), L"Trip 012");
    EXPECT_EQ(SequenceFileName(L"Trip", 1, 1500), L"Trip 0001");
    EXPECT_EQ(SequenceFileName(L"", 12, 1500), L"0012");
    EXPECT_EQ(SequenceFileName(L"a", 1, 5), L"a 001");
    EXPECT_EQ(SequenceFileName(L"", 1000, 5), L"1000");
}

}  // namespace
