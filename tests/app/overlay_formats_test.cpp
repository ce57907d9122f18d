/*
 * Tests how overlay text formats are chosen and built with DirectWrite. PickIconFace chooses the
 * icon family through a caller-supplied test for installed families. LayoutInfoRow places one
 * label and value row. CreateIconTextFormats fills AppState's format slots at the current
 * dpiScale, sharing some with the formats GetTextFormat hands out by index and creating the rest
 * fresh. The device test builds its own shared factory and puts the app's factory, scale and slots
 * back at the end.
 */
#include "app/overlay_formats.h"

#include <gtest/gtest.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <set>
#include <string>

#include "i18n/ui_font.h"
#include "ui/text_formats.h"
#include "viewer/app_state.h"

using Microsoft::WRL::ComPtr;

namespace {

// The name is read into a zero-filled 128-unit buffer, so a failed call yields an empty string.
std::wstring FamilyOf(IDWriteTextFormat* format) {
    wchar_t name[128] = {};
    format->GetFontFamilyName(name, 128);
    return name;
}

}  // namespace

TEST(OverlayFormats, IconFacePrefersFluentThenMdl2ThenTheUiFace) {
    struct Case {
        std::set<std::wstring> installed;
        std::wstring face;
        bool found;
    } cases[] = {
        {{L"Segoe Fluent Icons", L"Segoe MDL2 Assets"}, L"Segoe Fluent Icons", true},
        {{L"Segoe MDL2 Assets"}, L"Segoe MDL2 Assets", true},
        {{L"DejaVu Sans"}, L"UI Face", false},
    };
    for (const Case& c : cases) {
        // found starts as the opposite of the expected answer, so each case proves that
        // PickIconFace writes it.
        bool found = !c.found;
        std::wstring face =
            PickIconFace([&](const wchar_t* family) { return c.installed.count(family) > 0; }, L"UI Face", found);
        EXPECT_EQ(face, c.face);
        EXPECT_EQ(found, c.found);
    }
}

TEST(OverlayFormats, InfoRowTakesSixtyOneDipAndAnEmptyValueLeavesNoGap) {
    // At scale 1.5 the value line is 24 DIP = 36 px tall, it runs from left to left + width, and
    // the next row starts 61 DIP = 91.5 px lower.
    InfoRowLayout row = LayoutInfoRow(false, 10, 100, 200, 1.5f);
    EXPECT_TRUE(row.drawn);
    EXPECT_FLOAT_EQ(row.label.top, 100);
    EXPECT_FLOAT_EQ(row.label.bottom, 127);  // 18 DIP
    EXPECT_FLOAT_EQ(row.value.top, 128.5f);  // 19 DIP below the row's top
    EXPECT_FLOAT_EQ(row.value.bottom, 164.5f);
    EXPECT_FLOAT_EQ(row.value.left, 10);
    EXPECT_FLOAT_EQ(row.value.right, 210);
    EXPECT_FLOAT_EQ(row.nextY, 100 + 61 * 1.5f);
    // An empty value skips the row, and y does not advance.
    InfoRowLayout empty = LayoutInfoRow(true, 10, 100, 200, 1.5f);
    EXPECT_FALSE(empty.drawn);
    EXPECT_FLOAT_EQ(empty.nextY, 100);
}

TEST(OverlayFormats, CreatedAtTheDisplayScaleWithSharedSlots) {
    AppState& app = App();
    ComPtr<IDWriteFactory> savedFactory = app.dwriteFactory;
    const float savedScale = app.dpiScale;
    // A fresh factory, with the shared formats released first, makes this test build every format
    // itself at 1.25 instead of reusing ones left by earlier tests.
    app.dwriteFactory.Reset();
    ASSERT_TRUE(SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                              reinterpret_cast<IUnknown**>(app.dwriteFactory.GetAddressOf()))));
    ReleaseTextFormats();
    app.dpiScale = 1.25f;

    CreateIconTextFormats();
    // These slots hold the shared format objects themselves, compared by pointer.
    EXPECT_EQ(app.hudTitleFormat.Get(), GetTextFormat(3));
    EXPECT_EQ(app.hudTextFormat.Get(), GetTextFormat(2));
    EXPECT_EQ(app.infoLabelFormat.Get(), GetTextFormat(4));
    EXPECT_EQ(app.infoValueFormat.Get(), GetTextFormat(2));
    EXPECT_EQ(app.hudSmallFormat.Get(), GetTextFormat(6));

    ASSERT_TRUE(app.stripLabelFormat && app.iconFormat && app.iconFormatLarge);
    // The sizes follow dpiScale: 12.5 = 10 × 1.25, 20 = 16 × 1.25 and 25 = 20 × 1.25.
    EXPECT_FLOAT_EQ(app.stripLabelFormat->GetFontSize(), 12.5f);
    EXPECT_FLOAT_EQ(app.iconFormat->GetFontSize(), 20);
    EXPECT_FLOAT_EQ(app.iconFormatLarge->GetFontSize(), 25);
    EXPECT_EQ(FamilyOf(app.stripLabelFormat.Get()), UiFontFace());

    // The icon face is whatever this system has; without an icon font, the UI face.
    ComPtr<IDWriteFontCollection> fonts;
    app.dwriteFactory->GetSystemFontCollection(&fonts, FALSE);
    bool found = false;
    // The expected face is picked again against the system font collection, so the test holds
    // whether or not an icon font is installed.
    std::wstring expected = PickIconFace(
        [&](const wchar_t* family) {
            UINT32 index = 0;
            BOOL exists = FALSE;
            return SUCCEEDED(fonts->FindFamilyName(family, &index, &exists)) && exists;
        },
        UiFontFace(), found);
    EXPECT_EQ(app.hasIconFont, found);
    EXPECT_EQ(FamilyOf(app.iconFormat.Get()), expected);
    EXPECT_EQ(FamilyOf(app.iconFormatLarge.Get()), expected);

    for (IDWriteTextFormat* format : {app.stripLabelFormat.Get(), app.iconFormat.Get(), app.iconFormatLarge.Get()}) {
        EXPECT_EQ(format->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
        EXPECT_EQ(format->GetWordWrapping(), DWRITE_WORD_WRAPPING_NO_WRAP);
        DWRITE_TRIMMING trimming{};
        ComPtr<IDWriteInlineObject> sign;
        format->GetTrimming(&trimming, &sign);
        EXPECT_EQ(trimming.granularity, DWRITE_TRIMMING_GRANULARITY_CHARACTER);
    }
    EXPECT_EQ(app.iconFormat->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_CENTER);
    EXPECT_EQ(app.stripLabelFormat->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_LEADING);

    // A DPI change recreates them.
    app.dpiScale = 2;
    CreateIconTextFormats();
    // 16 × 2 = 32 shows the format was rebuilt at the new scale, while the hud slot still holds
    // the shared format.
    EXPECT_FLOAT_EQ(app.iconFormat->GetFontSize(), 32);
    EXPECT_EQ(app.hudTextFormat.Get(), GetTextFormat(2));

    // Every slot is cleared before ReleaseTextFormats. The factory and scale are then restored so
    // later tests see the app as it was.
    app.hudTitleFormat.Reset();
    app.hudTextFormat.Reset();
    app.infoLabelFormat.Reset();
    app.infoValueFormat.Reset();
    app.hudSmallFormat.Reset();
    app.stripLabelFormat.Reset();
    app.iconFormat.Reset();
    app.iconFormatLarge.Reset();
    ReleaseTextFormats();
    app.dwriteFactory = savedFactory;
    app.dpiScale = savedScale;
}
