// A suite of painting tests sharing one off-screen target of Width x Height:
// creating a device costs about a second under Wine, so the suite makes one
// for all its tests. Without a display the target is missing and the tests
// skip.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "ui/draw.h"
#include "base/scoped_win.h"
#include "support/offscreen_target.h"

template <UINT Width, UINT Height>
class OffscreenSuite : public testing::Test {
protected:
    static constexpr UINT kWidth = Width, kHeight = Height;

    static void SetUpTestSuite() {
        com_.emplace(COINIT_APARTMENTTHREADED);
        screen_.Create(Width, Height);
    }
    static void TearDownTestSuite() {
        screen_.Reset();
        com_.reset();
    }
    // Sends the UI kit's drawing to the target; false when there is none.
    static bool RedirectToScreen() {
        if (!screen_.target) return false;
        const UiSurface surface = screen_.Surface();
        RedirectUiSurface(&surface);
        return true;
    }

    static inline std::optional<ScopedComInit> com_;
    static inline OffscreenTarget screen_;
};
