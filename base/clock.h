// The monotonic millisecond clock shared by every part of the program.
#pragma once

// Milliseconds of the high-resolution performance counter; callable from any
// thread. Only differences between two values mean anything.
double NowMs();
