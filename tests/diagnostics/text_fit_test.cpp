// Every fixed text box of the edit panel, the library's chrome and sidebar,
// the manage-folders dialog, the import card and the card dialogs (the export
// card, the new-album card), measured with DirectWrite in the UI font of each
// of the three languages. A translation that does not fit its box fails here.
// The boxes are the screens' own tables and layouts, not copies of them.
#include <gtest/gtest.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "edit/panel/batch_export_card.h"
#include "edit/panel/panel_text_boxes.h"
#include "i18n/text_format.h"
#include "i18n/translate.h"
#include "i18n/ui_language.h"
#include "library/window/card_import.h"
#include "library/window/library_folder_dialog.h"
#include "library/window/library_text_boxes.h"
#include "library/window/library_view.h"
#include "support/scoped_ui_host.h"
#include "support/scoped_ui_language.h"
#include "ui/card_dialog.h"
#include "ui/text_fit.h"
#include "ui/text_formats.h"

using Microsoft::WRL::ComPtr;

namespace {

// The window the cards are laid out in: the smallest the program opens at.
constexpr float kWindowWidth = 1024, kWindowHeight = 720;

struct Language {
    int mode;
    const char* name;
};
const Language kLanguages[] = {{kUiSimplified, "Simplified"}, {kUiEnglish, "English"}, {kUiTraditional, "Traditional"}};

std::string Utf8(const std::wstring& text) {
    std::string out;
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The language, a DirectWrite factory at scale 1 (pixels are DIPs) and text
// formats made afresh for the language's font.
class TextFit : public testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                            reinterpret_cast<IUnknown**>(factory_.GetAddressOf()));
        ASSERT_NE(factory_.Get(), nullptr);
        host_.host().dwriteFactory = factory_.Get();
        host_.host().scale = 1;
        ReleaseTextFormats();
    }
    void TearDown() override { ReleaseTextFormats(); }

    static CardMetrics Metrics() {
        CardMetrics m;
        m.scale = 1;
        m.english = UiEnglish();
        m.textWidth = [](const std::wstring& text, int slot) { return MeasureSlotTextWidth(text, slot); };
        m.textHeight = [](const std::wstring& text, int slot, float w) { return MeasureSlotTextHeight(text, slot, w); };
        return m;
    }

    // The text on one line in the slot within `room` pixels (and measurable).
    static void ExpectFits(const std::wstring& text, int slot, float room, const char* where) {
        const TextNeed need = MeasureTextNeed(text, slot);
        EXPECT_GT(need.width, 0) << where << ": 「" << Utf8(text) << "」 was not laid out in any font";
        EXPECT_LE(need.width, room) << where << ": 「" << Utf8(text) << "」 needs " << need.width << " of " << room;
    }
    static void ExpectFitsIn(const std::wstring& text, int slot, const D2D1_RECT_F& box, float inset, const char* where) {
        ExpectFits(text, slot, box.right - box.left - 2 * inset, where);
    }

    ScopedUiLanguage language_{GetParam().mode};
    ComPtr<IDWriteFactory> factory_;
    ScopedUiHost host_;
};

void ExpectBoxesFit(const std::vector<TextBox>& boxes, const char* screen) {
    for (const TextBox& box : boxes) {
        const std::wstring text = TextBoxText(box);
        // A key missing from the tables would show its Chinese in English.
        if (UiEnglish()) {
            EXPECT_FALSE(HasCjk(text.c_str())) << screen << ": no English for 「" << Utf8(text) << "」";
        }
        const TextNeed need = MeasureTextNeed(text, box.slot, box.lines > 1 ? box.width : 0);
        EXPECT_TRUE(TextBoxFits(box)) << screen << ": 「" << Utf8(text) << "」 in slot " << box.slot << " needs "
                                      << need.width << " (" << need.lines << " lines) of " << box.width << " ("
                                      << box.lines << " lines)";
    }
}

}  // namespace

TEST_P(TextFit, TheEditPanelAndLibraryTablesFit) {
    ExpectBoxesFit(EditPanelTextBoxes(), "edit panel");
    ExpectBoxesFit(LibraryTextBoxes(), "library");
}

// The export card and the new-album card: title, row labels, every option in
// its chip with room on both sides, the check box label, the field's caption
// and the buttons.
TEST_P(TextFit, CardDialogsFitTheirTexts) {
    CardDialogSpec album;
    album.title = Tr(L"新建相册");
    album.body = Tr(L"给相册起个名字。相册只是一份名单，照片本身不会被移动或复制。");
    album.okLabel = Tr(L"新建");
    album.hasField = true;
    for (const CardDialogSpec& card : {ExportOptionsCard(std::vector<BatchExportItem>(99)), album}) {
        const CardLayout l = LayoutCardWith(card, kWindowWidth, kWindowHeight, Metrics());
        ExpectFits(card.title, 0, l.card.right - l.card.left - 56, "card title");
        for (size_t i = 0; i < card.rows.size(); ++i) {
            const CardDialogSpec::Row& row = card.rows[i];
            if (row.options.empty()) {
                const D2D1_RECT_F& hit = l.rowHits[i].front();
                ExpectFits(row.label, 2, hit.right - hit.left - 28, "check box label");
                continue;
            }
            ExpectFitsIn(row.label, 2, l.rowLabels[i], 4, "choice row label");
            for (size_t j = 0; j < row.options.size(); ++j)
                ExpectFitsIn(row.options[j], 6, l.rowHits[i][j], kChipTextInset, "option chip");
        }
        if (!card.fieldLabel.empty()) ExpectFitsIn(card.fieldLabel, 2, l.fieldLabel, 4, "field caption");
        ExpectFitsIn(card.okLabel, 6, l.ok, 8, "confirming button");
        ExpectFitsIn(card.cancelLabel, 6, l.cancel, 8, "cancelling button");
    }
}

TEST_P(TextFit, TheManageFoldersDialogFitsItsTexts) {
    for (const bool firstRun : {true, false}) {
        LibraryView view;
        view.folderDialogFirstRun = firstRun;
        view.folderDialogRows.push_back({L"C:\\Users\\me\\Pictures", true});
        const FolderDialogLayout l = LayoutFolderDialogWith(view, kWindowWidth, kWindowHeight, Metrics());
        const FolderDialogTexts texts = FolderDialogTextsFor(firstRun);
        const float across = l.card.right - l.card.left - 56;
        ExpectFits(texts.title, 0, across, "folder dialog title");
        ExpectFits(texts.subtitle, 2, across, "folder dialog subtitle");
        ExpectFits(texts.note, 2, across, "folder dialog note");
        ExpectFitsIn(texts.add, 6, l.addButton, 8, "add button");
        ExpectFitsIn(texts.primary, 6, l.primaryButton, 8, "primary button");
        ExpectFitsIn(texts.cancel, 6, l.cancelButton, 8, "cancel button");
    }
}

TEST_P(TextFit, TheImportCardFitsItsTexts) {
    const ImportCardLayout l = LayoutImportCard(kWindowWidth, kWindowHeight);
    ExpectBoxesFit(ImportCardTextBoxes(l, 1), "import card");
    ImportScanResult result;
    result.skippedCount = 3 * 9999;
    result.skippedImported = result.skippedIdentical = result.skippedDuplicate = 9999;
    ExpectFits(ImportSkipLine(result), 4, l.card.right - l.card.left - 56, "skip line");
    ExpectFitsIn(Tr(L"选择其他位置…"), 6, l.otherButton, 8, "other place button");
    ExpectFitsIn(Tr(L"更改…"), 6, l.changeButton, 8, "change button");
    ExpectFitsIn(Tr(L"取消"), 6, l.cancelButton, 8, "cancel button");
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });
