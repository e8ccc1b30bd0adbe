#pragma once
// The backup history: dated copies of each year file under
// "Slantfors Backup/Historik/<year>/slantfors-<year>-<YYYYMMDD-HHMMSS>-<computer>.json"
// (UTC), so that a mistake mirrored into the backup within half a second can still
// be taken back. The computer part tells apart the copies of computers that share
// the backup folder; copies made before it existed have none. The subfolder keeps
// them out of the whole-backup restore, which takes only the backup folder's own
// entries.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/history_thinning.hh"
#include "app/result.hh"

namespace slantfors {

inline constexpr std::string_view kHistoryFolderName = "Historik";

// At most one copy per year in this span of editing.
inline constexpr UnixSeconds kHistorySpacing = 10 * 60;

// A copy dated further ahead of the clock than this was made by a computer whose
// clock ran ahead; it never counts as the newest, or it would hold the history
// up until that time came.
inline constexpr UnixSeconds kFarAhead = 24 * 60 * 60;
inline bool is_far_ahead(UnixSeconds time, UnixSeconds now) { return time - now > kFarAhead; }

struct HistoryCopy {
    std::string name;  // the file name, e.g. "slantfors-2026-20261216-184700-anna.json"
    UnixSeconds time = 0;
    std::uintmax_t size = 0;
    // A kept copy of a year that could not be read, in the backup folder itself
    // rather than the history
    bool kept = false;
    std::string computer;  // from the name, in its file-safe form; empty when it has none
};

std::filesystem::path history_folder(const std::filesystem::path& backup_folder,
                                     std::uint32_t year);

// "slantfors-2026-20261216-184700-anna.json" for the computer "anna" (a file-safe
// name), "slantfors-2026-20261216-184700.json" for none.
std::string history_copy_name(std::uint32_t year, UnixSeconds time, std::string_view computer = {});

// What a copy's name says: when it was made, and by which computer.
struct HistoryName {
    UnixSeconds time = 0;
    std::string computer;  // empty for a name without a computer part
};

// The time and computer of a copy of `year`, read from its name, with or without
// a computer part; nothing for any other name, so that a name from the page can
// be checked before it is used as a path.
std::optional<HistoryName> read_history_copy_name(std::string_view name, std::uint32_t year);

// The time alone, for the listing.
std::optional<UnixSeconds> history_copy_time(std::string_view name, std::uint32_t year);

// The time of a stamp "YYYYMMDD-HHMMSS" (UTC); nothing for any other text.
std::optional<UnixSeconds> history_stamp_time(std::string_view stamp);

// The files of `folder` (links and folders left out) whose name `time_of` reads a
// time from, in the folder's order. A missing folder has none.
using TimeOfName = std::optional<UnixSeconds> (*)(std::string_view name, std::uint32_t year);
Result<std::vector<HistoryCopy>> list_dated_files(const std::filesystem::path& folder,
                                                  std::uint32_t year, TimeOfName time_of);

// The year's copies, newest first. A missing folder has none.
Result<std::vector<HistoryCopy>> list_history(const std::filesystem::path& backup_folder,
                                              std::uint32_t year);

// After a backup copy was written: adds a dated copy, named for `computer`, when
// the newest one not far ahead is at least kHistorySpacing old (or there is none),
// then thins the year's copies, each computer's on their own. Copies of every
// computer count for the spacing.
// Answers whether a copy was added.
Result<bool> record_history(const std::filesystem::path& backup_folder, std::uint32_t year,
                            std::string_view contents, UnixSeconds now,
                            std::string_view computer = {});

// Adds a dated copy whatever the spacing: the year file a restore is about to
// replace, or a backup copy another computer wrote. A copy already named for
// this second and computer moves the name on a second, so that the computer part
// is all that ever follows the time.
Result<std::string> keep_in_history(const std::filesystem::path& backup_folder, std::uint32_t year,
                                    std::string_view contents, UnixSeconds now,
                                    std::string_view computer = {});

// Whether a dated copy of the year holds exactly `bytes`.
Result<bool> history_holds(const std::filesystem::path& backup_folder, std::uint32_t year,
                           std::string_view bytes);

// When a file's bytes were written, as far as the file tells, for dating a
// copy kept of it. A clock that ran ahead on another computer must not date it
// after `now`, where it would count as the newest copy for the spacing.
UnixSeconds written_at(const std::filesystem::path& file, UnixSeconds now);

// Every copy of every year: how many, and their size together.
struct HistoryTotals {
    std::uintmax_t copies = 0;
    std::uintmax_t bytes = 0;
};
HistoryTotals history_totals(const std::filesystem::path& backup_folder);

UnixSeconds unix_now();

}  // namespace slantfors
