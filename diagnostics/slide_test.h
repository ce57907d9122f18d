// "--slidetest <report>": sixteen checks of the slideshow's rules without a
// window: the pan and zoom of a slide, its base fit, the crossfade weights, the
// playlist stepping and the playback clock with pause, resume and manual steps.
#pragma once

#include <cstdint>
#include <string>

// 0 every check passed, 1 one failed, 2 the report could not be opened.
int RunSlideshowSelfTest(const std::wstring& reportPath);

// The checks alone, recorded in order into passed, failed and text.
void RunSlideshowChecks(int32_t& passed, int32_t& failed, std::wstring& text);
