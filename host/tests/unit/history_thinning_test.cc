/*
 * Tests copies_to_keep, which takes copy times and the current time and returns one keep flag per
 * copy, in input order. Per the cases, every copy of the last 24 hours stays, then the newest of
 * each UTC day up to 60 days back, then the newest of each month. Copies dated after now stay one
 * per day. The second test checks that thinning what was kept removes nothing more.
 */
#include "app/history_thinning.hh"

#include <gtest/gtest.h>

#include <chrono>

namespace slantfors {
namespace {

constexpr UnixSeconds kMinute = 60;
constexpr UnixSeconds kHour = 60 * kMinute;
constexpr UnixSeconds kDay = 24 * kHour;

// Turns a UTC civil date and time into Unix seconds. It counts whole days since the epoch through
// `sys_days`, times kDay, then adds the hours and minutes.
UnixSeconds utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0) {
    using namespace std::chrono;
    const sys_days date =
        std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
    return date.time_since_epoch().count() * kDay + hour * kHour + minute * kMinute;
}

// 2026-12-16 12:00 UTC.
const UnixSeconds kNow = utc(2026, 12, 16, 12);

TEST(HistoryThinning, KeepsTheRightCopies) {
    const struct {
        const char* why;
        std::vector<UnixSeconds> copies;
        std::vector<bool> kept;
    } cases[] = {
        {"none", {}, {}},
        {"every copy of the last 24 hours",
         {kNow - 10 * kMinute, kNow - 3 * kHour, kNow - 23 * kHour},
         {true, true, true}},
        {"the newest of an older day",
         {utc(2026, 12, 10, 9), utc(2026, 12, 10, 17), utc(2026, 12, 10, 13)},
         {false, true, false}},
        {"one per day, each day apart",
         {utc(2026, 12, 10, 9), utc(2026, 12, 11, 9), utc(2026, 12, 11, 10)},
         {true, false, true}},
        {"yesterday split by the 24-hour line: the recent part whole, the newest of the rest",
         {utc(2026, 12, 15, 13), utc(2026, 12, 15, 11), utc(2026, 12, 15, 10)},
         {true, true, false}},
        {"older than 60 days: the newest of each month",
         {utc(2026, 9, 2), utc(2026, 9, 28), utc(2026, 8, 31, 23), utc(2026, 8, 1)},
         {false, true, true, false}},
        {"the 60-day line: 59 days kept per day, 61 days per month",
         {kNow - 59 * kDay, kNow - 59 * kDay - kHour, kNow - 61 * kDay, kNow - 61 * kDay - kHour},
         {true, false, true, false}},
        {"a year's change of month", {utc(2025, 12, 31, 23), utc(2026, 1, 1, 1)}, {true, true}},
        {"a copy dated after now (a clock set back) is kept", {kNow + kHour}, {true}},
        {"far ahead (a clock that ran ahead): the newest of each of their days",
         {kNow + 3 * kDay, kNow + 3 * kDay + kHour, kNow + 5 * kDay},
         {false, true, true}},
    };
    for (const auto& c : cases) {
        // The flags follow the input order, which need not be sorted, as the third case shows.
        EXPECT_EQ(copies_to_keep(c.copies, kNow), c.kept) << c.why;
    }
}

TEST(HistoryThinning, ThinningTwiceKeepsWhatItKept) {
    std::vector<UnixSeconds> copies;
    // One copy every 7 hours for 400 days spans all three bands.
    for (UnixSeconds time = kNow - 400 * kDay; time <= kNow; time += 7 * kHour)
        copies.push_back(time);
    const std::vector<bool> first = copies_to_keep(copies, kNow);
    std::vector<UnixSeconds> kept;
    for (std::size_t i = 0; i < copies.size(); ++i)
        if (first[i]) kept.push_back(copies[i]);
    // Thinning the kept set again keeps everything, so repeated recording never wears the history
    // down further.
    EXPECT_EQ(copies_to_keep(kept, kNow), std::vector<bool>(kept.size(), true));
    // 24 hours of 7-hour steps, 59 days, and about 12 months.
    EXPECT_GT(kept.size(), 65u);
    EXPECT_LT(kept.size(), 85u);
}

}  // namespace
}  // namespace slantfors
