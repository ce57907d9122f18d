// Auto adjustments: suggested slider values for the light, color, bw and wb
// sections from the photo's statistics, and a levels curve from a luma
// histogram. Pure: the caller hands in the images, the histogram and the
// recipe to change.
#pragma once

#include <array>

struct Image;
struct Recipe;
struct HistogramResult;

// Analyses a sample of at most 250,000 pixels of image and writes the
// section's suggestions into recipe, switching the section on. A failed or
// empty image changes nothing.
void AutoAdjustSection(const Image& image, int section, Recipe& recipe);

// Resets the master curve to the identity, switches the curve section on and,
// unless the histogram already spans nearly all levels, makes the curve a
// levels ramp from its 0.5 % to its 99.5 % point.
void AutoLevelsCurve(const std::array<float, 256>& lumaHistogram, Recipe& recipe);

// The image Auto and the panel's previews analyse: the screen-size decode
// when it exists and succeeded, else the picture currently shown; null when
// neither exists.
const Image* ChooseAnalysisImage(const Image* screenSize, const Image* shown);

// What the Auto button does to recipe: the curve section, while the panel
// shows a histogram whose before-curve set is valid, is fitted to that set
// (what the curve stage receives); everything else analyses the image that
// ChooseAnalysisImage picks. Nothing happens without a source.
void AutoSectionFrom(int section, const HistogramResult& histogram, bool histogramShown,
                     const Image* screenSize, const Image* shown, Recipe& recipe);
