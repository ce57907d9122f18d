// A unique scratch folder under the temp folder that all stores point at while a
// test runs (QE_DATADIR and the data-folder override), restored and deleted after.
#pragma once

#include <string>

#include "support/file_bytes.h"

class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
    std::wstring savedOverride_;
    std::wstring savedEnv_;
    bool hadEnv_ = false;
};

// Whole-file helpers for checking stores byte for byte (WriteFileBytes is in
// support/file_bytes.h).
std::string ReadFileBytes(const std::wstring& path);
