#pragma once
// Kept copies of a year's backup. When a year file cannot be read and is set aside,
// its backup copy is the last good version, and the next save's mirror would
// overwrite it. A copy under "slantfors-<year>.json.kept-<UTC time>" survives that;
// its name does not end in ".json", so a restore of the whole backup leaves it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/history.hh"
#include "app/result.hh"

namespace slantfors {

// Copies "slantfors-<year>.json" of the backup folder the settings file names to a
// new kept copy beside it ("-1", "-2", … rather than replace one). Answers its full
// path, or nothing when no backup folder is named or there is no copy to keep.
Result<std::optional<std::string>> keep_backup_copy(std::uint32_t year,
                                                    std::chrono::system_clock::time_point now);

// The text of the newest kept copy of the year (by the time in its name, then its
// "-n"), or else of the year's backup copy, or "null" when there is neither or no
// backup folder to look in.
Result<std::string> load_backup_copy(std::uint32_t year);

// The year's kept copies in the backup folder the settings file names, with the
// time each was kept; none when there is no backup folder.
Result<std::vector<HistoryCopy>> list_kept_copies(std::uint32_t year);

// Moves every kept copy of the year into the backup history as a dated copy of
// its own time: the user chose between it and the year as it now is, and the
// choice is not asked again. Answers how many were moved.
Result<std::uint32_t> settle_kept_copies(std::uint32_t year);

// Where a name stands among the year's kept copies; nothing for any other name.
struct KeptCopyOrder {
    std::string stamp;        // "20261216T115229Z"; sorts like the time it names
    unsigned long clash = 0;  // the "-n" after it, 0 for none

    auto operator<=>(const KeptCopyOrder&) const = default;
};
std::optional<KeptCopyOrder> kept_copy_order(std::string_view name, std::uint32_t year);

}  // namespace slantfors
