#pragma once
// A sync engine's conflict copy, once merged, leaves the year folder for the
// backup history: never deleted, never again in the way of the year file, and
// never taken by a whole-backup restore (which reads only the backup folder's
// own entries).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/backup_location.hh"
#include "app/history.hh"
#include "app/result.hh"
#include "app/sync_names.hh"

namespace slantfors {

struct ConflictCopy {
    std::string name;
    std::uint32_t year = 0;

    bool operator==(const ConflictCopy&) const = default;
};

// The conflict copies in the year folder, by name.
std::vector<ConflictCopy> list_conflict_copies(const std::filesystem::path& year_folder);

// Moves conflict copy `name` out of `year_folder`: into "Historik/<year>" of the
// backup folder, or, with no backup folder to take it, into "Konfliktkopior/<year>"
// of the local data folder. A name already there gets "-1", "-2", …. A link,
// FIFO or device moves as itself, never read. Answers where it went, or an
// empty path when the copy is gone already (another computer settled it
// first). The settled copies of the year there are then thinned
// (settled_copies.hh). Fails, leaving the copy in place, for a name that is not
// a conflict copy or when it cannot be moved whole.
Result<std::filesystem::path> settle_conflict_copy(const std::filesystem::path& year_folder,
                                                   std::string_view name,
                                                   const BackupLocation& location);

// A merge's losing side, the whole year as that computer saved it, kept as a
// dated version named for it: in the backup history, or with no backup folder
// to take it, in "Konfliktkopior/<year>" of the local data folder. Answers the
// file's name.
Result<std::string> keep_losing_year(std::uint32_t year, std::string_view text,
                                     const BackupLocation& location, UnixSeconds now);

}  // namespace slantfors
