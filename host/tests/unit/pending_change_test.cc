/*
 * Tests the slot that keeps one unsaved change in memory, and the three commands that reach it
 * through run_command. PendingChangeSlot holds a year and its data. Holding again replaces the
 * held change, even for another year. A drop clears the slot only when its year matches. A take
 * returns the change and empties the slot. The command tests share one slot across every
 * run_command call, so they drain it first and check that nothing is written below home.
 */
#include "app/pending_change.hh"

#include <gtest/gtest.h>

#include "app/commands.hh"
#include "temp_home.hh"

using nlohmann::json;

namespace slantfors {
namespace {

// Each case is a list of steps followed by the value the first take should return; a second take
// must always find the slot empty.
TEST(PendingChangeSlot, HoldsTheLatestChangeUntilItsSaveLandsOrItIsTaken) {
    using Held = std::optional<PendingChange>;
    // Each case runs its steps on a fresh slot, then takes twice.
    enum class Step { hold_2025_a, hold_2025_b, hold_2026_c, drop_2025, drop_2026 };
    const struct {
        std::vector<Step> steps;
        Held taken;
    } cases[] = {
        {{}, std::nullopt},
        {{Step::hold_2025_a}, PendingChange{2025, "a"}},
        {{Step::hold_2025_a, Step::hold_2025_b}, PendingChange{2025, "b"}},  // the latest wins
        {{Step::hold_2025_a, Step::drop_2025}, std::nullopt},
        {{Step::hold_2025_a, Step::drop_2026}, PendingChange{2025, "a"}},  // another year's save
        {{Step::hold_2025_a, Step::hold_2026_c}, PendingChange{2026, "c"}},
        {{Step::hold_2025_a, Step::drop_2025, Step::hold_2025_b}, PendingChange{2025, "b"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A fresh slot per case keeps one case's held change from leaking into the next.
        PendingChangeSlot slot;
        for (const Step step : cases[i].steps) {
            switch (step) {
                case Step::hold_2025_a:
                    slot.hold(2025, "a");
                    break;
                case Step::hold_2025_b:
                    slot.hold(2025, "b");
                    break;
                case Step::hold_2026_c:
                    slot.hold(2026, "c");
                    break;
                case Step::drop_2025:
                    slot.drop(2025);
                    break;
                case Step::drop_2026:
                    slot.drop(2026);
                    break;
            }
        }
        EXPECT_EQ(slot.take(), cases[i].taken) << "case " << i;
        EXPECT_EQ(slot.take(), std::nullopt) << "case " << i << ": taken once only";
    }
}

using PendingChangeCommands = test_support::TempHomeTest;

// Expects the command to succeed and returns its value. On failure it still returns outcome.value,
// so the later comparison fails as well.
json run(const char* command, const char* args) {
    const CommandOutcome outcome = run_command(command, json::parse(args));
    EXPECT_TRUE(outcome.ok) << command << ": " << outcome.error;
    return outcome.value;
}

// hold returns null JSON. After two holds for 2026, the take returns only the second data, as an
// object with year and data.
TEST_F(PendingChangeCommands, HeldInMemoryTakenOnceAndDroppedBySaves) {
    run("take_pending_change", "{}");  // whatever an earlier test left
    EXPECT_EQ(run("take_pending_change", "{}"), json());
    EXPECT_EQ(run("hold_pending_change", R"({"year":2026,"data":"{\"v\":1}"})"), json());
    EXPECT_EQ(run("hold_pending_change", R"({"year":2026,"data":"{\"v\":2}"})"), json());
    // Nothing of it reaches the disk.
    EXPECT_TRUE(names_in(home()).empty());
    // take_pending_change accepts null as its arguments as well as an empty object; an array is
    // refused, as shown below.
    EXPECT_EQ(run("take_pending_change", "null"), (json{{"year", 2026}, {"data", R"({"v":2})"}}));
    EXPECT_EQ(run("take_pending_change", "{}"), json());

    run("hold_pending_change", R"({"year":2026,"data":"x"})");
    // A drop for 2025 leaves the held 2026 change in place; only the drop for 2026 clears it.
    run("drop_pending_change", R"({"year":2025})");
    run("drop_pending_change", R"({"year":2026})");
    EXPECT_EQ(run("take_pending_change", "{}"), json());
}

// Each refusal names the argument and the command in its error text. The year must be an integer
// from 0 to 4294967295, so -1 is refused, and data must be text, not an object.
TEST_F(PendingChangeCommands, BadArgumentsAreRefusedAndHoldNothing) {
    run("take_pending_change", "{}");
    const struct {
        const char* command;
        const char* args;
        const char* error;
    } cases[] = {
        {"hold_pending_change", R"({"year":2026})",
         "argumentet `data` saknas för kommandot `hold_pending_change`"},
        {"hold_pending_change", R"({"year":2026,"data":{"v":1}})",
         "felaktigt argument `data` för kommandot `hold_pending_change`: en text väntades"},
        {"hold_pending_change", R"({"year":-1,"data":"x"})",
         "felaktigt argument `year` för kommandot `hold_pending_change`: ett heltal från 0 till "
         "4294967295 väntades"},
        {"drop_pending_change", R"({})",
         "argumentet `year` saknas för kommandot `drop_pending_change`"},
        {"take_pending_change", "[]",
         "felaktiga argument för kommandot `take_pending_change`: ett objekt väntades"},
    };
    for (const auto& c : cases) {
        const CommandOutcome outcome = run_command(c.command, json::parse(c.args));
        EXPECT_FALSE(outcome.ok) << c.args;
        EXPECT_EQ(outcome.error, c.error) << c.args;
    }
    // The final take finds the slot empty, so none of the refused holds stored anything.
    EXPECT_EQ(run("take_pending_change", "{}"), json());
}

}  // namespace
}  // namespace slantfors
