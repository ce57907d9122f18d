// The library window's fixed frame in DIPs: the sidebar down the left edge and
// the top bar above the grid. Layout, hit tests, painting and animation all
// measure from these, so they live here once.
#pragma once

inline constexpr float kSidebarWidth = 232;
inline constexpr float kTopBarHeight = 56;
// The grid's left edge: the sidebar and the grid's side margin.
inline constexpr float kGridLeft = kSidebarWidth + 20;
// A date group's header band above its first row.
inline constexpr float kGroupHeaderHeight = 58;
