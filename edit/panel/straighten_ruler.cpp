/*
 * Lays out the straighten ruler for one angle in a single pass over -45..45 degrees. It keeps only
 * the ticks inside the clip, decides each multiple of 15 whether its number fits whole, and from
 * the numbers kept sets how far the needle reaches.
 */
#include "edit/panel/straighten_ruler.h"

RulerLayout LayOutStraightenRuler(const D2D1_RECT_F& rect, float straight, float dip,
                                  const std::function<float(int degrees)>& labelWidth) {
    RulerLayout layout;
    const float clipLeft = rect.left + 6 * dip, clipRight = rect.right - 6 * dip;
    const float centre = (rect.left + rect.right) / 2;
    // The needle is 2 DIP wide; a number closer than 2 DIP to it would touch it.
    const float needleLeft = centre - 3 * dip, needleRight = centre + 3 * dip;
    bool underNeedle = false;
    for (int i = -45; i <= 45; ++i) {
        RulerMark mark;
        mark.degrees = i;
        // With straight 2.5 and dip 1, the 0 tick sits 15 left of centre and the 5 tick 15 right
        // of it.
        mark.x = centre + (i - straight) * 6 * dip;
        // A tick half a DIP each side of x is dropped only when all of it lies outside the clip;
        // exactly touching an edge counts as outside.
        if (mark.x + 0.5f * dip <= clipLeft || mark.x - 0.5f * dip >= clipRight) continue;
        mark.major = i % 5 == 0;
        if (i % 15 == 0) {
            const float half = labelWidth(i) / 2;
            mark.labelled = mark.x - half >= clipLeft && mark.x + half <= clipRight;
            // One drawn number overlapping the needle's 6-DIP band is enough to shorten the
            // needle.
            if (mark.labelled && mark.x - half < needleRight && mark.x + half > needleLeft) underNeedle = true;
        }
        layout.marks.push_back(mark);
    }
    layout.needleBottom = underNeedle ? rect.top + 18 * dip : rect.bottom - 3 * dip;
    return layout;
}
