// Display-only rotations the user gives photos while the program runs: quarter
// turns clockwise per path (paths compared lower-cased), never saved and never
// written to the file. Process-wide, guarded by its own mutex.
#pragma once

#include <string>

// 0 when the path has no entry.
int DisplayRotationOf(const std::wstring& path);
// Normalised to 0..3 (-1 becomes 3); 0 erases the entry.
void SetDisplayRotation(const std::wstring& path, int quarterTurns);
