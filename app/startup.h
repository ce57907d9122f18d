// Start-up helpers: the absolute path rule, the decode thread count and the
// Direct3D warm-up.
#pragma once

#include <string>

// The absolute form of a path (GetFullPathNameW into 1040 units). When the call
// fails or the answer does not fit, the path stays as given rather than being cut.
std::wstring MakeAbsolutePath(const std::wstring& path);

// Decode workers: processors − 1 within 1..3; one on a drive with a seek penalty.
int DecodeThreadCount(unsigned logicalProcessors, bool seekPenalty);

// Loads the graphics driver in parallel with start-up: creates and drops a device.
void WarmUpD3D11Thread();
