/*
 * Tests the default-viewer guidance: which file extensions to offer for the open folder, which of
 * them still open elsewhere, and the texts of the guidance card and its result in both languages.
 * Entry builds photo entries from a path and its companions. Language-dependent texts start in the
 * default language, then switch to English under ScopedUiLanguage.
 */
#include "system/default_viewer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/scoped_ui_language.h"

namespace {

using Exts = std::vector<std::wstring>;

PhotoEntry Entry(std::wstring path, std::vector<std::wstring> companions = {}) {
    PhotoEntry entry;
    entry.path = std::move(path);
    entry.companions = std::move(companions);
    return entry;
}

// The common types always come first in fixed order. RAW types from entry paths and companions
// follow, lowercased, in list order, each once. Other types, or a path with no extension, add
// nothing.
TEST(DefaultViewerExtensions, CommonTypesThenTheRawTypesOfTheOpenFolder) {
    const Exts common = {L".jpg", L".jpeg", L".png", L".heic", L".webp"};
    struct Case {
        const char* name;
        std::vector<PhotoEntry> photos;
        Exts extra;
    } cases[] = {
        {"no folder open", {}, {}},
        {"JPEG and NEF photos", {Entry(L"C:\\p\\a.jpg"), Entry(L"C:\\p\\b.NEF"), Entry(L"C:\\p\\c.nef")}, {L".nef"}},
        {"a RAW companion of a JPEG entry counts", {Entry(L"C:\\p\\a.jpg", {L"C:\\p\\a.CR2"})}, {L".cr2"}},
        {"list order, each once",
         {Entry(L"C:\\p\\a.arw"), Entry(L"C:\\p\\b.jpg", {L"C:\\p\\b.dng", L"C:\\p\\b.ARW"}), Entry(L"C:\\p\\c.png")},
         {L".arw", L".dng"}},
        {"non-RAW types are not added", {Entry(L"C:\\p\\a.tif"), Entry(L"C:\\p\\b.gif"), Entry(L"C:\\p\\c")}, {}},
    };
    for (const Case& c : cases) {
        Exts expected = common;
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(DefaultViewerExtensionsFor(c.photos), expected) << c.name;
    }
}

TEST(DefaultViewerGuidance, KeepsTheTypesNotYetOpeningWithTheViewer) {
    // ProgIds are compared ignoring case (".jpeg" counts), but a ProgId with an extra suffix does
    // not. An extension with no recorded choice, like ".heic", stays in the result, which keeps
    // input order.
    const std::map<std::wstring, std::wstring> choices = {
        {L".jpg", L"Velisk.Image"}, {L".jpeg", L"velisk.image"}, {L".png", L"PhotoViewer.FileAssoc.Png"},
        {L".webp", L"Velisk.Image2"}};
    auto choiceOf = [&](const std::wstring& ext) {
        auto it = choices.find(ext);
        return it == choices.end() ? std::wstring() : it->second;
    };
    EXPECT_EQ(ExtensionsNotDefault({L".jpg", L".jpeg", L".png", L".heic", L".webp"}, choiceOf),
              (Exts{L".png", L".heic", L".webp"}));
    EXPECT_TRUE(ExtensionsNotDefault({L".jpg", L".jpeg"}, choiceOf).empty());
}

TEST(DefaultViewerGuidance, NamesTextInEachLanguage) {
    // Names are upper-cased without the dot, joined with the Chinese enumeration comma by default
    // and ", " in English; an empty list gives an empty text.
    EXPECT_EQ(ExtensionNamesText({L".jpg", L".nef"}), L"JPG、NEF");
    EXPECT_EQ(ExtensionNamesText({L".heic"}), L"HEIC");
    EXPECT_EQ(ExtensionNamesText({}), L"");
    ScopedUiLanguage english(kUiEnglish);
    EXPECT_EQ(ExtensionNamesText({L".jpg", L".jpeg", L".nef"}), L"JPG, JPEG, NEF");
}

TEST(DefaultViewerGuidance, CardAndResultTexts) {
    // The dialog count and the listed names both come from the given extensions: 2 here.
    EXPECT_EQ(DefaultViewerCardBody({L".png", L".nef"}),
              L"接下来会依次弹出 2 个系统窗口，对应这些格式：PNG、NEF\n每个窗口里点「Quillmere」，再点「确定」就行"
              L"（「始终使用」已经替你勾好）。\nWindows 规定默认程序只能由你亲手选，软件不能替你改。");
    // DefaultViewerResultText(total, done): all done gives the success text, otherwise "done /
    // total". In English, "format" is singular only when the total is 1.
    EXPECT_EQ(DefaultViewerResultText(3, 3), L"设好了：这些格式以后双击就用 Quillmere 打开");
    EXPECT_EQ(DefaultViewerResultText(3, 1), L"设好了 1 / 3 种，没设的下次再点这个菜单会接着问");
    ScopedUiLanguage english(kUiEnglish);
    EXPECT_EQ(DefaultViewerResultText(1, 0),
              L"Set 0 of 1 format. Choose this menu item again to continue with the rest.");
    EXPECT_EQ(DefaultViewerResultText(5, 2),
              L"Set 2 of 5 formats. Choose this menu item again to continue with the rest.");
    // Only the first 70 characters are compared, so the rest of the card text may change without
    // breaking this test.
    EXPECT_EQ(DefaultViewerCardBody({L".jpg"}).substr(0, 70),
              std::wstring(L"1 Windows dialog will open, one for each of these formats: JPG\nIn each")
                  .substr(0, 70));
}

TEST(DefaultViewerGuidance, SampleFileNeedsTheLocalDataFolder) {
    // The sample name is placed under Temp inside the local data folder; with no local data folder
    // the result is empty.
    EXPECT_EQ(SampleFilePath(L"C:\\Users\\u\\AppData\\Local", L".heic"),
              L"C:\\Users\\u\\AppData\\Local\\Temp\\Quillmere-设为默认.heic");
    EXPECT_EQ(SampleFilePath(L"", L".heic"), L"");
}

}  // namespace
