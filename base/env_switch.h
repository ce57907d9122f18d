// Switches read from the environment: tests and troubleshooting turn a
// behaviour on by setting a variable, whatever its value.
#pragma once

// True when the variable is set, even to the empty text.
bool EnvironmentSwitch(const wchar_t* name);
