#pragma once
// Conflict copies settled into the backup history pile up when two computers
// save at once again and again (constant saves left some twenty in as many
// seconds). They are thinned like the dated copies beside them: every copy of
// the last 24 hours, then the newest of each day for 60 days, then the newest
// of each month.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/history_thinning.hh"
#include "app/result.hh"

namespace slantfors {

// The time of a settled conflict copy of `year` by its name: a Syncthing
// copy's own stamp ("sync-conflict-YYYYMMDD-HHMMSS", read as UTC), or for
// other engines' names, none. A name that is no conflict copy of `year` gives
// none either. A "-1", "-2", … the settling added (a name already taken) is
// allowed for.
std::optional<UnixSeconds> settled_copy_stamp(std::string_view name, std::uint32_t year);

// True when `name` is a conflict copy of `year`, as settled.
bool is_settled_copy_name(std::string_view name, std::uint32_t year);

// Removes the settled conflict copies of `year` in `folder` that the thinning
// does not keep at `now`, each judged by the time in its name or else the time
// it was last changed. Only regular files with a conflict copy's name are ever
// removed: the dated history and anything else in the folder stay.
Status thin_settled_copies(const std::filesystem::path& folder, std::uint32_t year,
                           UnixSeconds now);

}  // namespace slantfors
