// One rectangle of the overlay: a toolbar button (id = zone) or a filmstrip
// thumbnail (id = photo index), in client pixels. Built anew on every paint
// and every hit test.
#pragma once

#include <cstdint>

struct ZoneRect {
    int32_t id = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    // Left and top edges inside, right and bottom edges outside.
    bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};
