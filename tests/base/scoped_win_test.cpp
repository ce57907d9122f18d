#include "base/scoped_win.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace {

// Handles are small ints; 0 and -1 are both "nothing held", like a kernel handle.
std::vector<int> g_closed;

struct CountingDeleter {
    using Handle = int;
    static Handle Empty() { return 0; }
    static bool Held(int h) { return h != 0 && h != -1; }
    static void Close(int h) { g_closed.push_back(h); }
};
using Owner = UniqueOwner<CountingDeleter>;

class ScopedWinTest : public ::testing::Test {
protected:
    void SetUp() override { g_closed.clear(); }
};

TEST_F(ScopedWinTest, ClosesOnceAtScopeEndAndNeverWhenEmpty) {
    {
        Owner empty;
        Owner invalid(-1);
        Owner held(7);
        EXPECT_FALSE(empty);
        EXPECT_FALSE(invalid);
        EXPECT_EQ(invalid.get(), 0);  // stored as the empty value
        EXPECT_TRUE(held);
        EXPECT_EQ(held.get(), 7);
    }
    EXPECT_EQ(g_closed, std::vector<int>{7});
}

TEST_F(ScopedWinTest, MoveHandsOverWithoutClosing) {
    Owner a(1);
    Owner b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), 1);
    EXPECT_TRUE(g_closed.empty());

    Owner c(2);
    c = std::move(b);  // c's own handle goes, the moved one stays
    EXPECT_EQ(g_closed, std::vector<int>{2});
    EXPECT_EQ(c.get(), 1);
    EXPECT_FALSE(b);

    Owner& self = c;
    c = std::move(self);
    EXPECT_EQ(c.get(), 1);
    EXPECT_EQ(g_closed, std::vector<int>{2});
}

TEST_F(ScopedWinTest, ResetClosesTheOldAfterTakingTheNew) {
    Owner owner(3);
    owner.reset(4);
    EXPECT_EQ(g_closed, std::vector<int>{3});
    owner.reset();
    EXPECT_EQ(g_closed, (std::vector<int>{3, 4}));
    EXPECT_FALSE(owner);
    owner.reset();  // nothing held: nothing closed
    EXPECT_EQ(g_closed.size(), 2u);
}

TEST_F(ScopedWinTest, ReleaseGivesUpWithoutClosing) {
    int handle = 0;
    {
        Owner owner(5);
        handle = owner.release();
        EXPECT_FALSE(owner);
    }
    EXPECT_EQ(handle, 5);
    EXPECT_TRUE(g_closed.empty());
}

TEST_F(ScopedWinTest, PutClosesTheOldAndReceivesTheNew) {
    Owner owner(6);
    *owner.put() = 8;
    EXPECT_EQ(g_closed, std::vector<int>{6});
    EXPECT_EQ(owner.get(), 8);
    *owner.put() = -1;  // a call that reports failure through the out-parameter
    EXPECT_FALSE(owner);
    owner.reset();
    EXPECT_EQ(g_closed, (std::vector<int>{6, 8}));
}

TEST(ScopedWin, KernelAndFindHandlesTreatBothFailureValuesAsEmpty) {
    EXPECT_FALSE(UniqueHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(UniqueHandle(INVALID_HANDLE_VALUE).get(), nullptr);
    EXPECT_FALSE(UniqueFindHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(UniqueFindHandle().get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(UniqueFindHandle(nullptr).get(), INVALID_HANDLE_VALUE);
}

// On a fresh thread: the test thread's apartment is whatever earlier tests left.
TEST(ScopedWin, ComInitLeavesOnlyWhatItEntered) {
    std::thread([] {
        ScopedComInit first(COINIT_MULTITHREADED);
        ASSERT_TRUE(first);
        {
            ScopedComInit again(COINIT_MULTITHREADED);  // S_FALSE: entered again, must leave again
            EXPECT_EQ(again.hr(), S_FALSE);
            EXPECT_TRUE(again);
            ScopedComInit wrongModel(COINIT_APARTMENTTHREADED);  // RPC_E_CHANGED_MODE: nothing to leave
            EXPECT_EQ(wrongModel.hr(), RPC_E_CHANGED_MODE);
            EXPECT_FALSE(wrongModel);
        }
        ScopedComInit moved(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_TRUE(moved);
        moved.reset();
        EXPECT_FALSE(moved);
        // Left for good: a new membership starts afresh with S_OK.
        ScopedComInit fresh(COINIT_APARTMENTTHREADED);
        EXPECT_EQ(fresh.hr(), S_OK);
    }).join();
}

}  // namespace
