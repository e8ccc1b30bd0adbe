/*
 * Decides which dated copies survive thinning by sorting each by its age into one of four bands:
 * more than a day ahead, within a day either way, under 60 days old, and older. Copies of the
 * middle band are kept outright; the others are grouped by UTC day or UTC month, and only the
 * newest of each group is marked. The two maps collect those winners during the loop and are read
 * only after it, so the order of `copies` does not matter.
 */
#include "app/history_thinning.hh"

#include <chrono>
#include <map>

namespace slantfors {
namespace {

constexpr UnixSeconds kDay = 24 * 60 * 60;
constexpr UnixSeconds kDailyFor = 60 * kDay;

// Rounds down for times before 1970 as well: -1 gives (-1 - 86400 + 1) / 86400 = -1, so the second
// before midnight falls in day -1 and not day 0.
UnixSeconds day_of(UnixSeconds time) { return time >= 0 ? time / kDay : (time - kDay + 1) / kDay; }

// Months counted from year 0, so that neighbouring months differ by one.
std::int64_t month_of(UnixSeconds time) {
    using namespace std::chrono;
    const year_month_day date{sys_days{days{day_of(time)}}};
    // December 2026 gives 2026 * 12 + 11 = 24323 and January 2027 gives 24324, so months across a
    // year's end still differ by one.
    return static_cast<int>(date.year()) * 12 + static_cast<unsigned>(date.month()) - 1;
}

}  // namespace

std::vector<bool> copies_to_keep(const std::vector<UnixSeconds>& copies, UnixSeconds now) {
    std::vector<bool> keep(copies.size(), false);
    // Bucket → index of its newest copy; days and months never share a key space.
    std::map<std::int64_t, std::size_t> newest_of_day;
    std::map<std::int64_t, std::size_t> newest_of_month;
    auto note_newest = [&](std::map<std::int64_t, std::size_t>& buckets, std::int64_t bucket,
                           std::size_t index) {
        auto [slot, fresh] = buckets.try_emplace(bucket, index);
        // A strictly newer time replaces the winner, so of two copies with equal times the one
        // seen first stays.
        if (!fresh && copies[index] > copies[slot->second]) slot->second = index;
    };
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const UnixSeconds age = now - copies[i];
        // Copies more than a day ahead share the day map with those 1 to 60 days old, so each of
        // their days keeps only its newest.
        if (age < -kDay) {
            note_newest(newest_of_day, day_of(copies[i]), i);
        } else if (age < kDay) {
            keep[i] = true;
        } else if (age < kDailyFor) {
            note_newest(newest_of_day, day_of(copies[i]), i);
        } else {
            note_newest(newest_of_month, month_of(copies[i]), i);
        }
    }
    for (const auto& [bucket, index] : newest_of_day) keep[index] = true;
    for (const auto& [bucket, index] : newest_of_month) keep[index] = true;
    return keep;
}

}  // namespace slantfors
