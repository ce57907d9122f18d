// Small decisions of the main window's input handling, kept apart so they can be
// checked without a window.
#pragma once

// Wheel notches become photo steps; the rest carries over to the next message.
// Returns the steps to move: negative = previous photo (wheel rolled away from
// the user), positive = next.
int TakeWheelSteps(int& remainder, int delta);

// Pressing the star key of the rating a photo already has clears the rating.
// Commands 40..44 set one to five stars, 39 clears.
int ToggleStarCommand(int cmd, int currentRating);

// A move of more than 2 pixels (horizontal plus vertical distance) counts.
bool IsSignificantMove(int lastX, int lastY, int x, int y);

// The four edge bands where a significant move reveals the chrome.
struct EdgeBands {
    float topBarHeight;    // pixels
    float filmstripHeight; // pixels
    float sideBand;        // 130 DIP in pixels
};
bool InEdgeBand(int x, int y, int clientWidth, int clientHeight, const EdgeBands& bands);
