#pragma once
// Which dated copies of a year the backup history keeps: every copy of the last 24
// hours, then the newest of each day for 60 days, then the newest of each month.
// The newest of a day or a month is kept because it holds what the day or the
// month ended with, which is what a user looks for later.

#include <cstdint>
#include <vector>

namespace slantfors {

// Seconds since 1970-01-01 UTC; days and months are UTC days and months.
using UnixSeconds = std::int64_t;

// For each time of `copies` (any order), whether it is kept at `now`. Copies dated
// up to a day after `now` (a clock set back a little) count as recent; those
// further ahead (a clock that ran ahead) keep the newest of each of their days.
std::vector<bool> copies_to_keep(const std::vector<UnixSeconds>& copies, UnixSeconds now);

}  // namespace slantfors
