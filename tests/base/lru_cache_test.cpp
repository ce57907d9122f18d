#include "base/lru_cache.h"

#include <gtest/gtest.h>

#include <string>

TEST(LruCache, EvictsTheLeastRecentlyUsedByCountAndByCost) {
    LruCache<std::string, int> cache(3, 100);
    cache.Insert("a", 1, 10);
    cache.Insert("b", 2, 10);
    cache.Insert("c", 3, 10);
    ASSERT_NE(cache.Find("a"), nullptr);  // a is now the newest: b goes first
    cache.Insert("d", 4, 10);
    EXPECT_EQ(cache.Find("b"), nullptr);
    EXPECT_EQ(*cache.Find("a"), 1);
    EXPECT_EQ(cache.Size(), 3u);

    // A costly entry pushes out the oldest until the cost fits again.
    cache.Insert("e", 5, 85);  // c (the oldest), then d go; a, just looked up, fits beside e
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(cache.Cost(), 95u);
    EXPECT_EQ(cache.Find("c"), nullptr);
    EXPECT_EQ(cache.Find("d"), nullptr);
    EXPECT_EQ(*cache.Find("a"), 1);
    EXPECT_EQ(*cache.Find("e"), 5);
}

TEST(LruCache, ReplacingAnEntryCountsOnlyItsNewCostAndTheNewestAlwaysStays) {
    LruCache<std::string, int> cache(4, 50);
    cache.Insert("a", 1, 20);
    cache.Insert("a", 2, 30);
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(cache.Cost(), 30u);
    EXPECT_EQ(*cache.Find("a"), 2);
    cache.Insert("huge", 3, 500);  // larger than the whole budget: kept alone
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(*cache.Find("huge"), 3);
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Cost(), 0u);
    EXPECT_EQ(cache.Find("huge"), nullptr);
}
