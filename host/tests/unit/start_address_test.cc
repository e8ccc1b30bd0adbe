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
    for (const auto& c : cases) {
        EXPECT_EQ(start_address("slantfors://main/index.html", c.mark_first_sheet, c.recovered),
                  c.expected);
    }
}

}  // namespace
}  // namespace slantfors
