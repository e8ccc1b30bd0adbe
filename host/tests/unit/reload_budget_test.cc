/*
 * Checks ReloadBudget, which allows at most a given number of reloads within a sliding time
 * window; take(time) either records the reload and returns true, or returns false.
 */
#include "app/reload_budget.hh"

#include <gtest/gtest.h>

namespace slantfors {
namespace {

using std::chrono::seconds;
using Clock = ReloadBudget::Clock;

TEST(ReloadBudget, AtMostThreeWithinAMinute) {
    const Clock::time_point start{};
    const struct {
        std::vector<int> at_seconds;  // earlier reloads, each taken
        int now;
        bool allowed;
    } cases[] = {
        {{}, 0, true},
        {{0, 1}, 2, true},
        {{0, 1, 2}, 3, false},
        {{0, 1, 2}, 59, false},
        {{0, 1, 2}, 60, true},  // the first has left the minute
        {{0, 30, 45}, 70, true},
        {{0, 30, 45}, 59, false},
        {{0, 100, 200}, 210, true},  // spread out, never a loop
    };
    for (const auto& c : cases) {
        ReloadBudget budget(3, seconds{60});
        // Each earlier reload must itself be allowed, so the budget counts every one of them.
        for (int at : c.at_seconds) ASSERT_TRUE(budget.take(start + seconds{at}));
        // The window excludes a reload exactly 60 seconds old. In case {0, 30, 45} at 70, the
        // reload at 0 has left the window, so two are counted and the third is allowed.
        EXPECT_EQ(budget.take(start + seconds{c.now}), c.allowed) << c.now;
    }
}

TEST(ReloadBudget, ARefusalIsNotCounted) {
    const Clock::time_point start{};
    ReloadBudget budget(1, seconds{60});
    ASSERT_TRUE(budget.take(start));
    // At 30 seconds the single allowance is still in use. This refusal is not recorded, so at 60,
    // with the reload at 0 gone, the budget is free again.
    EXPECT_FALSE(budget.take(start + seconds{30}));
    EXPECT_TRUE(budget.take(start + seconds{60})) << "only taken reloads count";
}

}  // namespace
}  // namespace slantfors
