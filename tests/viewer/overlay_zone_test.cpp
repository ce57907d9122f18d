/*
 * Checks how OverlayZone values are classified and how strip-photo zones encode a list index. A
 * table gives each named zone, plus two strip-photo zones, the expected clickable, toolbar and
 * strip-photo answers. A second test round-trips indices through StripPhotoZone and
 * StripPhotoIndex.
 */
#include "viewer/overlay_zone.h"

#include <gtest/gtest.h>

namespace {

TEST(OverlayZone, ClassesOfEveryZone) {
    struct Case {
        OverlayZone zone;
        bool clickable, toolbar, stripPhoto;
    };
    const Case kCases[] = {
        {OverlayZone::Photo, false, false, false},
        {OverlayZone::InfoButton, true, true, false},
        {OverlayZone::ZoomButton, true, true, false},
        {OverlayZone::FullscreenButton, true, true, false},
        {OverlayZone::CloseButton, true, true, false},
        {OverlayZone::EditButton, true, true, false},
        {OverlayZone::PreviousArrow, true, false, false},
        {OverlayZone::NextArrow, true, false, false},
        {OverlayZone::InfoPanel, false, false, false},
        {OverlayZone::TopBar, false, false, false},
        {OverlayZone::FilmstripBand, false, false, false},
        {StripPhotoZone(0), true, false, true},
        {StripPhotoZone(4321), true, false, true},
    };
    for (const Case& c : kCases) {
        // Tags any failure with the zone's integer value, so StripPhotoZone(4321) shows as 5321.
        SCOPED_TRACE(static_cast<int>(c.zone));
        EXPECT_EQ(IsClickableZone(c.zone), c.clickable);
        EXPECT_EQ(IsToolbarButton(c.zone), c.toolbar);
        EXPECT_EQ(IsStripPhoto(c.zone), c.stripPhoto);
    }
}

TEST(OverlayZone, StripPhotoZonesCarryTheirListIndex) {
    for (int index : {0, 1, 999, 100000}) {
        // Strip zones start at 1000: index 999 maps to 1999, and 100000 to 101000.
        EXPECT_EQ(static_cast<int>(StripPhotoZone(index)), 1000 + index);
        EXPECT_EQ(StripPhotoIndex(StripPhotoZone(index)), index);
    }
}

}  // namespace
