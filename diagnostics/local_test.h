// "--localtest": the local gradient masks, first as pure geometry and recipe
// rules, then rendered on a real photo through the export renderer (also
// after a quarter turn and a crop).
#pragma once

#include <string>

int RunLocalTest(const std::wstring& photo, const std::wstring& reportPath);
