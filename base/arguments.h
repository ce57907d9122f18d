// Reading command-line arguments, shared by the switch dispatcher and the
// self-tests that take numbers.
#pragma once

#include <string>

// A signed decimal number read from the leading characters (after white space);
// 0 without one; saturates at the int maximum instead of wrapping.
int IntegerArg(const std::wstring& text);
