#include "app/hud_top_bar.h"

#include <algorithm>

TopBarLayout LayoutTopBar(const TopBarWidths& w, float scale) {
    auto dp = [scale](float v) { return v * scale; };
    TopBarLayout bar;
    bar.right = w.toolbarLeft - dp(16);
    float x = dp(24);
    // The name comes after the counter in priority: it gets nothing the counter could not use.
    if (x + w.counter > bar.right) return bar;
    bar.counter = true;
    bar.counterRect = D2D1::RectF(x, 0, bar.right, dp(56));
    x += w.counter + dp(14);
    const float room = bar.right - x - w.marks;
    // A name shrunk to "…" alone says nothing: it needs room for more.
    if (w.name > 0 && room > w.ellipsis) {
        bar.name = true;
        bar.nameLeft = x;
        bar.nameRoom = room;
        bar.elided = w.name > room;
    }
    return bar;
}

namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::wstring ElideToWidth(const std::wstring& text, float room,
                          const std::function<float(const std::wstring&)>& measure) {
    if (measure(text) <= room) return text;
    auto cut = [&text](size_t n) {
        if (n > 0 && IsHighSurrogate(text[n - 1])) --n;
        return n;
    };
    // The widths of the starts grow with their length: search the longest that fits.
    size_t lo = 0, hi = text.empty() ? 0 : text.size() - 1;
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        const size_t n = cut(mid);
        if (n > 0 && measure(text.substr(0, n) + L"\x2026") <= room) lo = mid;
        else hi = mid - 1;
    }
    const size_t n = cut(lo);
    if (n == 0) return {};
    return text.substr(0, n) + L"\x2026";
}

float TopBarMarksWidth(bool favorite, bool labelHasColor, int rating, float rejectTextWidth, float scale) {
    const TopBarMarks m = LayoutTopBarMarks(0, 0, favorite, labelHasColor, rating, scale);
    float right = 0;
    if (m.heart) right = std::max(right, m.heartRect.right);
    if (m.dot) right = std::max(right, m.dotCentre.x + 5 * scale);
    if (m.stars > 0) right = std::max(right, m.starCentres[static_cast<size_t>(m.stars - 1)].x + 6.5f * scale);
    if (m.rejected) right = std::max(right, m.rejectRect.left + rejectTextWidth);
    return right;
}
