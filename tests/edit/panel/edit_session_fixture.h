// The edit session of a panel without a window, for the panel's tests: an
// injected clock (fakeNow), one photo in the list, an empty edit store and a
// fresh session in edit mode; everything is put back afterwards.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "ui/card_dialog.h"
#include "base/clock.h"
#include "edit/engine/edit_store.h"
#include "edit/panel/edit_panel.h"
#include "support/scoped_ui_host.h"
#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"
#include "viewer/app_state.h"

inline double fakeNow = 1000;
inline double FakeClock() { return fakeNow; }

class EditSessionTest : public testing::Test {
protected:
    void SetUp() override {
        SetClockForTesting(FakeClock);
        fakeNow = 1000;
        savedList_ = App().list.photos;
        savedCurrent_ = App().list.current;
        savedReduced_ = Viewer().reducedMotion;
        savedTick_ = App().animation.lastTickMs;
        Viewer().reducedMotion = false;
        PhotoEntry photo;
        photo.path = kPath;
        App().list.photos = {photo};
        App().list.current = 0;
        TheEditStore().Reset();
        EditSession& s = TheEditSession();
        s = EditSession{};
        s.editing = true;
        s.animStart = fakeNow;
        s.path = kPath;
    }
    void TearDown() override {
        if (IsCardOpen()) CloseCard(false);
        TheEditSession() = EditSession{};
        TheEditStore().Reset();
        App().list.photos = savedList_;
        App().list.current = savedCurrent_;
        Viewer().reducedMotion = savedReduced_;
        SetClockForTesting(nullptr);
        App().animation.lastTickMs = savedTick_;
    }

    // A slider row registered as the adjust tab would: the row, and its track as aux.
    static void RegisterSlider(int slider, D2D1_RECT_F row, D2D1_RECT_F track) {
        HitRegion region;
        region.code = 200 + slider;
        region.rect = row;
        region.aux = track;
        region.clipped = true;
        TheEditSession().regions.push_back(region);
    }
    static void RegisterButton(int code, D2D1_RECT_F rect, bool clipped = false) {
        HitRegion region;
        region.code = code;
        region.rect = rect;
        region.clipped = clipped;
        TheEditSession().regions.push_back(region);
    }

    static constexpr const wchar_t* kPath = L"C:\\Photos\\A.jpg";
    TempDataDir dir_;
    ScopedUiHost host_;
    ScopedUiLanguage language_{kUiSimplified};
    std::vector<PhotoEntry> savedList_;
    int savedCurrent_ = -1;
    bool savedReduced_ = false;
    double savedTick_ = 0;
};
