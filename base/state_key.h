// The bytes of everything a drawing depends on, written field after field, so
// a cached drawing is kept while the key is unchanged. Keys are compared whole
// rather than hashed: a collision would show a stale picture, however rare.
// Clear keeps the buffer, so a key rebuilt each frame allocates only while it grows.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

class StateKey {
public:
    void Clear() { bytes_.clear(); }

    template <class T>
        requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    StateKey& Add(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes_.append(raw, sizeof(T));
        return *this;
    }
    // The length goes first, so "ab" + "c" and "a" + "bc" differ.
    StateKey& Add(std::wstring_view text) {
        Add(static_cast<uint64_t>(text.size()));
        bytes_.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
        return *this;
    }

    bool operator==(const StateKey&) const = default;

private:
    std::string bytes_;
};
