// One indexed photo: what the library knows of it without opening it again.
// Plain value, also one line of library.txt.
#pragma once

#include <cstdint>
#include <string>

struct LibraryRecord {
    std::wstring path;         // as the folder enumeration produced it (case as on disk)
    uint64_t size = 0;         // bytes
    uint64_t lastWrite = 0;    // FILETIME count, UTC
    int64_t captureTime = 0;   // FILETIME-scaled local wall-clock time
    int32_t rating = 0;        // -1 rejected, 0 none, 1..5 stars
    std::wstring label;        // colour label text; empty when none

    bool operator==(const LibraryRecord&) const = default;
};
