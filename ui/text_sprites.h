// Text drawn once into a small bitmap of its own, in the brush's colour, and
// from then on drawn from that bitmap with the colour's alpha. Laying out and
// rasterizing glyphs is by far the costliest thing a frame of the library or
// the panels does (about 1.5 ms a line under a software rasterizer), and most
// lines are the same from frame to frame while the grid scrolls beside them.
// The sprite is made in grey-scale antialiasing at the line's sub-pixel offset
// (to a quarter pixel), so it lands where the plain draw would have put it.
#pragma once

#include <d2d1.h>
#include <dwrite.h>

#include <string>

// Where a line's sprite goes on a 96-DPI target: its top-left device pixel,
// the layout origin's offset inside that pixel in quarter pixels (0-3), and the
// sprite's size in pixels. ok is false for an empty box or one too large to be
// worth keeping (a whole-window message is drawn plainly).
struct TextSpritePlacement {
    bool ok = false;
    int left = 0, top = 0;
    int quarterX = 0, quarterY = 0;
    int width = 0, height = 0;
};
// The rectangle in device pixels (the target's translation already added).
TextSpritePlacement PlaceTextSprite(const D2D1_RECT_F& rect);

// Draws the text as DrawClippedText would, from a sprite; false when it could
// not (a transform other than a translation, another DPI, a failed bitmap),
// and the caller draws the text plainly. The sprites are kept for the owner's
// device (the target itself, or the one an off-screen target was made from).
bool DrawTextFromSprite(ID2D1RenderTarget* target, ID2D1RenderTarget* owner, uint32_t deviceGeneration,
                        const std::wstring& text, IDWriteTextFormat* format, const D2D1_RECT_F& rect,
                        ID2D1Brush* brush);
