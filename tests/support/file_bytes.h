// Writing a whole fixture file in one call. Header-only, so the unit tests and the
// integration tests (two programs built from different sources) share this one copy.
#pragma once

#include <windows.h>

#include <string>

#include "base/scoped_win.h"

// Creates or truncates the file and writes the bytes; true when every byte was
// written. Shares like the C runtime's streams do, so a file a test holds open for
// reading can still be rewritten.
inline bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}
