// Which of the effect renderer's events reach the timing log: the backend choice
// once, a refusal once per slot, in the order they came.
#include <gtest/gtest.h>

#include "app/effect_events.h"

TEST(EffectEventQueue, TakesTheBackendOnceAndEachRefusedSlotOnce) {
    EffectEventQueue queue;
    EXPECT_TRUE(queue.Add(EffectEvent::kBackendChosen, 0));
    EXPECT_FALSE(queue.Add(EffectEvent::kBackendChosen, 1));
    EXPECT_TRUE(queue.Add(EffectEvent::kPropertyRefused, 12));
    EXPECT_FALSE(queue.Add(EffectEvent::kPropertyRefused, 12));
    EXPECT_TRUE(queue.Add(EffectEvent::kPropertyRefused, 101));
    const std::vector<EffectLogLine> expected = {{"effects_backend", 0}, {"effect_refused", 12}, {"effect_refused", 101}};
    EXPECT_EQ(queue.Take(), expected);
    EXPECT_TRUE(queue.Take().empty());
    // Written once per process: a slot seen before stays out after the queue was emptied.
    EXPECT_FALSE(queue.Add(EffectEvent::kPropertyRefused, 12));
    EXPECT_TRUE(queue.Add(EffectEvent::kPropertyRefused, 7));
    EXPECT_EQ(queue.Take(), (std::vector<EffectLogLine>{{"effect_refused", 7}}));
}
