#include "base/state_key.h"

#include <gtest/gtest.h>

// Two different states must never give the same key: a cached drawing would
// then be shown for the wrong state.
TEST(StateKey, FieldsAreNotAmbiguousAndClearStartsAfresh) {
    StateKey a, b;
    a.Add(std::wstring_view(L"ab")).Add(std::wstring_view(L"c"));
    b.Add(std::wstring_view(L"a")).Add(std::wstring_view(L"bc"));
    EXPECT_FALSE(a == b) << "text boundaries are part of the key";
    a.Clear();
    b.Clear();
    a.Add(1.0f).Add(2);
    b.Add(1.0f).Add(2);
    EXPECT_TRUE(a == b);
    b.Clear();
    b.Add(1.0f).Add(int64_t{2});
    EXPECT_FALSE(a == b) << "a field's width is part of the key";
}
