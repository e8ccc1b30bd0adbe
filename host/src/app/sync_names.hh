#pragma once
// The names a year file goes by in a folder that a sync engine keeps in step:
// the year file itself and the conflict copies each engine leaves beside it
// when two computers changed the year at once.
//   Syncthing:  slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json
//   Nextcloud:  slantfors-2026 (conflicted copy 2026-12-17 101500).json
//   Dropbox:    slantfors-2026 (Anna's conflicted copy 2026-12-17).json

#include <cstdint>
#include <optional>
#include <string_view>

namespace slantfors {

struct YearFileName {
    std::uint32_t year = 0;
    bool conflict = false;  // a conflict copy rather than the year file itself

    bool operator==(const YearFileName&) const = default;
};

// What `name` is, or nothing for every other name: one that could lead out of
// its folder, a hidden file (our own temporaries) or any other file. A name from
// the page is read here before it is ever used as a path.
std::optional<YearFileName> read_year_file_name(std::string_view name);

}  // namespace slantfors
