// The product version, shared by the resource script and the code.
#pragma once
#define QE_VERSION_MAJOR 0
#define QE_VERSION_MINOR 7
#define QE_VERSION_PATCH 0
#define QE_VERSION_TEXT "0.7.0"
#define QE_VERSION_WTEXT L"0.7.0"
