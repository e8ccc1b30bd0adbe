/*
 * Checks how start_address builds the page's first address from a base, the first-sheet mark, a
 * recovery reason and optional data-move news. The parts are joined after one question mark by
 * ampersands.
 */
#include "app/start_address.hh"

#include <gtest/gtest.h>

namespace slantfors {
namespace {

TEST(StartAddress, QueryPartsJoinedWithAmpersand) {
    const struct {
        bool mark_first_sheet;
        const char* recovered;
        const char* expected;
    } cases[] = {
        {false, "", "slantfors://main/index.html"},
        {true, "", "slantfors://main/index.html?mark-first-sheet"},
        {false, "crashed", "slantfors://main/index.html?recovered=crashed"},
        {false, "memory", "slantfors://main/index.html?recovered=memory"},
        {true, "crashed", "slantfors://main/index.html?mark-first-sheet&recovered=crashed"},
    };
    // An empty recovery reason adds no part, and the first-sheet mark comes before the recovery
    // part.
    for (const auto& c : cases) {
        EXPECT_EQ(start_address("slantfors://main/index.html", c.mark_first_sheet, c.recovered),
                  c.expected);
    }
}

// The page reads the news back with URLSearchParams, where "+" would be a space.
TEST(StartAddress, DataMoveNewsTravelsWholeAndOnlyWhenGiven) {
    const std::string base = "slantfors://main/index.html";
    const struct {
        std::optional<DataMoveNews> news;
        bool mark_first_sheet;
        std::string expected;
    } cases[] = {
        {std::nullopt, false, base},
        {DataMoveNews{false, "Flyttat till /h/a b&c+d."}, false,
         base + "?data-moved=Flyttat%20till%20%2Fh%2Fa%20b%26c%2Bd."},
        {DataMoveNews{true, "Å~_-"}, true, base + "?mark-first-sheet&data-move-failed=%C3%85~_-"},
    };
    // The news text is percent-encoded. Space, slash, ampersand and plus become %20, %2F, %26 and
    // %2B, and Å becomes its two UTF-8 bytes, while ~, _, - and . stay as they are. Failed news
    // uses the data-move-failed key.
    for (const auto& c : cases) {
        EXPECT_EQ(start_address(base, c.mark_first_sheet, {}, c.news), c.expected);
    }
}

}  // namespace
}  // namespace slantfors
