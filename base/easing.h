// The easing curves every fade and slide of the program shares. Inputs are
// clamped to 0..1, so callers may pass raw progress.
#pragma once

// Cubic ease-in-out: slow start, fast middle, slow end.
double EaseInOutCubic(double t);
// The smoothstep polynomial 3t² − 2t³.
double Smoothstep(double t);
