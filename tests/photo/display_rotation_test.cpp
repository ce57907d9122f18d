/*
 * Exercises the shared per-path rotation store. A stored value is reduced to quarter turns 0 to 3
 * (-1 gives 3, 4 gives 0, 6 gives 2, -7 gives 1), each call replaces the stored value rather than
 * adding to it, and lookups ignore letter case. The test ends by setting rotation 0, so the shared
 * store reads upright for this path afterwards.
 */
#include "photo/display_rotation.h"

#include <gtest/gtest.h>

TEST(DisplayRotation, NormalisesErasesAndIgnoresLetterCase) {
    const std::wstring path = L"C:\\Photos\\Rotation-Test-IMG_0001.JPG";
    EXPECT_EQ(DisplayRotationOf(path), 0);
    SetDisplayRotation(path, -1);
    EXPECT_EQ(DisplayRotationOf(path), 3);
    EXPECT_EQ(DisplayRotationOf(L"c:\\photos\\rotation-test-img_0001.jpg"), 3);
    SetDisplayRotation(L"C:\\PHOTOS\\ROTATION-TEST-IMG_0001.JPG", 3 + 1);  // one turn further: upright again
    EXPECT_EQ(DisplayRotationOf(path), 0);
    SetDisplayRotation(path, 6);
    EXPECT_EQ(DisplayRotationOf(path), 2);
    SetDisplayRotation(path, -7);
    EXPECT_EQ(DisplayRotationOf(path), 1);
    SetDisplayRotation(path, 0);
    EXPECT_EQ(DisplayRotationOf(path), 0);
}
