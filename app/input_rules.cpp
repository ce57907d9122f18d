/*
 * Pure input decisions for the main window: wheel notch accumulation, star-key toggling, the
 * pointer move threshold, and the edge bands that reveal the chrome.
 */
#include "app/input_rules.h"

#include <cstdlib>

int TakeWheelSteps(int& remainder, int delta) {
    remainder += delta;
    int steps = 0;
    // A delta of 200 gives one step of -1 and leaves 80 for the next message.
    while (remainder >= 120) {
        remainder -= 120;
        --steps;
    }
    while (remainder <= -120) {
        remainder += 120;
        ++steps;
    }
    return steps;
}

int ToggleStarCommand(int cmd, int currentRating) {
    if (cmd >= 40 && cmd <= 44 && currentRating == cmd - 39) return 39;
    return cmd;
}

bool IsSignificantMove(int lastX, int lastY, int x, int y) {
    return std::abs(x - lastX) + std::abs(y - lastY) > 2;
}

bool InEdgeBand(int x, int y, int clientWidth, int clientHeight, const EdgeBands& bands) {
    return y < 2 * bands.topBarHeight || y > clientHeight - 1.6f * bands.filmstripHeight ||
           x < bands.sideBand || x > clientWidth - bands.sideBand;
}
