/*
 * Table tests for the pure helpers that size and name exports, with no file system or COM
 * involved. ExportOutputSize fits the long edge to a limit without enlarging, and
 * WatermarkFontSize scales text with the output. SplitExportSource and BatchExportName take a
 * folder, stem and extension from a source path. SequenceFileName and BatchCandidatePath build
 * numbered names. BatchExportFolder and SequencePrefixOf turn a picked folder into an output
 * folder and a name prefix. Each case passes plain values and compares plain results.
 */
#include "edit/engine/export_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportRules, OutputSizeFitsTheLongEdgeWithoutEnlarging) {
    // Source sizes are floats because a crop can leave fractions. A maxEdge of 0 means no limit.
    // 1199.995 must give 1200 but 1199.98 must give 1199, so sizes get only a small allowance and
    // are not rounded to nearest. A 0.2 x 0 source still yields 1 x 1.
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
        // Scale falls below 1 only when a limit is set and the long edge exceeds it by more than
        // half a pixel, so 3000 at a 3000 limit keeps scale 1.
        EXPECT_EQ(size.scale < 1.0f, c.maxEdge != 0 && std::max(c.width, c.height) > float(c.maxEdge) + 0.5f);
    }
}

TEST(ExportRules, WatermarkTextGrowsWithTheExportDownToTwelvePixels) {
    // Swapping the sides gives the same size, so only the dimensions matter and not which one is
    // the width. The 400 x 300 export is held at the 12-pixel floor.
    EXPECT_FLOAT_EQ(WatermarkFontSize(640, 427), 14.08f);
    EXPECT_FLOAT_EQ(WatermarkFontSize(427, 640), 14.08f);
    EXPECT_FLOAT_EQ(WatermarkFontSize(400, 300), 12.0f);
}

// The folder keeps its trailing separator of whichever slash kind, and a bare name gives an empty
// folder. Only a dot after the last separator starts an extension, so "dotted.folder" is left
// whole and "noext" keeps its full name.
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

// Numbers are padded to at least three digits and to the digit count of the total, so 1500 needs
// four. An empty prefix drops the space, and an index wider than the padding is written in full.
TEST(ExportRules, SequenceNamesPadToTheDigitsOfTheTotal) {
    EXPECT_EQ(SequenceFileName(L"Trip", 1, 12), L"Trip 001");
    EXPECT_EQ(SequenceFileName(L"Trip", 12, 12), L"Trip 012");
    EXPECT_EQ(SequenceFileName(L"Trip", 1, 1500), L"Trip 0001");
    EXPECT_EQ(SequenceFileName(L"", 12, 1500), L"0012");
    EXPECT_EQ(SequenceFileName(L"a", 1, 5), L"a 001");
    EXPECT_EQ(SequenceFileName(L"", 1000, 5), L"1000");
}

// A copy keeps the source extension letter for letter, or none if the source has none; otherwise
// the extension becomes .jpg. A sequence export replaces the name with prefix and index, here 2 of
// 12.
TEST(ExportRules, BatchNamesFollowTheFolderThePhotoAndTheKindOfExport) {
    struct Case {
        const wchar_t* photo;
        bool sequence;
        const wchar_t* prefix;
        bool copy;
        const wchar_t* base;
        const wchar_t* extension;
    } cases[] = {
        {L"C:\\in\\photo.jpg", false, L"", false, L"photo", L".jpg"},
        {L"C:\\in\\a.png", false, L"", false, L"a", L".jpg"},
        {L"C:\\in\\IMG_1.CR2", false, L"", true, L"IMG_1", L".CR2"},  // the extension letter for letter
        {L"C:\\in\\README", false, L"", true, L"README", L""},
        {L"C:\\in.d\\README", false, L"", false, L"README", L".jpg"},  // a dot in the folder is not the name's
        {L"C:\\in\\x.tar.gz", false, L"", true, L"x.tar", L".gz"},
        {L"C:\\in\\photo.jpg", true, L"Trip", false, L"Trip 002", L".jpg"},
        {L"C:\\in\\photo.jpg", true, L"", false, L"002", L".jpg"},
    };
    for (const Case& c : cases) {
        const BatchFileName name = BatchExportName(c.photo, 2, 12, c.sequence, c.prefix, c.copy);
        EXPECT_EQ(name.base, c.base) << c.photo;
        EXPECT_EQ(name.extension, c.extension) << c.photo;
    }
    const BatchFileName photo{L"photo", L".jpg"};
    // Attempt 1 is the plain name; later attempts put " n" before the extension, or at the end
    // when there is none.
    EXPECT_EQ(BatchCandidatePath(L"C:\\out", photo, 1), L"C:\\out\\photo.jpg");
    EXPECT_EQ(BatchCandidatePath(L"C:\\out", photo, 2), L"C:\\out\\photo 2.jpg");
    EXPECT_EQ(BatchCandidatePath(L"C:\\out", {L"README", L""}, 3), L"C:\\out\\README 3");
}

// Trailing separators of either kind are stripped, so a drive root becomes "D:". The prefix is the
// last folder component, and a drive root has none.
TEST(ExportRules, ThePickedFolderLosesItsTrailingSeparatorsAndADriveRootHasNoPrefix) {
    struct Case {
        const wchar_t* picked;
        const wchar_t* folder;
        const wchar_t* prefix;
    } cases[] = {
        {L"D:\\", L"D:", L""},
        {L"C:\\Users\\me\\Trip\\", L"C:\\Users\\me\\Trip", L"Trip"},
        {L"C:\\Users\\me\\Trip/", L"C:\\Users\\me\\Trip", L"Trip"},
        {L"\\\\server\\share\\x", L"\\\\server\\share\\x", L"x"},
        {L"Z:\\a", L"Z:\\a", L"a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BatchExportFolder(c.picked), c.folder) << c.picked;
        EXPECT_EQ(SequencePrefixOf(BatchExportFolder(c.picked)), c.prefix) << c.picked;
    }
    // A drive root: the files go right into it, sequence names without a prefix.
    const std::wstring root = BatchExportFolder(L"D:\\");
    EXPECT_EQ(BatchCandidatePath(root, {L"name", L".jpg"}, 1), L"D:\\name.jpg");
    // A sequence name with an empty prefix is just the padded index, so item 1 of 2 lands at
    // "D:\001.jpg".
    EXPECT_EQ(BatchCandidatePath(root, BatchExportName(L"C:\\x.jpg", 1, 2, true, SequencePrefixOf(root), false), 1),
              L"D:\\001.jpg");
}

}  // namespace
