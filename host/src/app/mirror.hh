#pragma once
// The backup copy made after each save. It never fails the save, but the page is
// told how it went, so that a backup that has quietly stopped does not stay unseen.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/backup_location.hh"

namespace slantfors {

struct BackupReport {
    enum class Outcome { written, off, failed };
    Outcome outcome = Outcome::off;
    std::string reason;  // failed only: what stopped the copy
    // failed only: the drive the copies went to is gone, and the user may have
    // the backup folder made again where the chosen folder now is
    bool recreate = false;

    bool operator==(const BackupReport&) const = default;
};

// Writes `contents` as `file_name` into the backup folder of `location`.
BackupReport mirror_into_backup(const BackupLocation& location, std::string_view file_name,
                                std::string_view contents);

// A year file's backup copy, and then its dated copy in the backup history, named
// for this computer. A backup copy that another computer wrote, or one that held
// more entries, is kept in the history before it is replaced.
BackupReport mirror_year_into_backup(const BackupLocation& location, std::uint32_t year,
                                     std::string_view contents);

// The year file's backup copy alone, another computer's copy kept as above: for
// a restore of a version, which keeps its own dated copy.
BackupReport mirror_year_copy(const BackupLocation& location, std::uint32_t year,
                              std::string_view contents);

}  // namespace slantfors
