// The monotonic millisecond clock shared by every part of the program.
#pragma once

// Milliseconds of the high-resolution performance counter; callable from any
// thread. Only differences between two values mean anything.
double NowMs();

// Replaces the counter behind NowMs with another time source, so a test can
// step fades and other timed animations without waiting for them; null goes
// back to the counter.
void SetClockForTesting(double (*now)());
