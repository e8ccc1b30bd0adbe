#pragma once
// A year whose file is gone from the year folder (deleted on another computer,
// and the deletion synced) may still be known here: as a revision kept for
// merging, as the backup copy, or in the backup history. The page offers the
// newest of them back.

#include <cstdint>
#include <optional>
#include <string>

namespace slantfors {

struct YearFoundElsewhere {
    std::string data;
    std::string from;  // "revision", "backup" or "history"
    std::string time;  // when its file was written, "2026-12-16T11:52:29Z" (UTC)

    bool operator==(const YearFoundElsewhere&) const = default;
};

// The newest, by the time its file was written, of what this computer keeps of
// the year outside the year folder and holds a whole year; nothing when none
// does. What cannot be listed or read is passed over: this is a search for
// anything left, not a check.
std::optional<YearFoundElsewhere> find_year_elsewhere(std::uint32_t year);

}  // namespace slantfors
