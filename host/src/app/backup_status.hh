#pragma once
// How the backup stands, for the settings overlay and the header's warning mark:
// when the last backup copy and the last save were written, how large the history
// has grown, whether another computer shares the backup folder, and what stops
// the backup, if anything.

#include <cstdint>
#include <optional>
#include <string>

#include "app/history.hh"

namespace slantfors {

struct BackupStatus {
    std::optional<std::string> folder;       // the backup folder, when one is named
    std::optional<std::string> problem;      // why no copy can be made now
    bool recreate = false;                   // the problem is a drive that is gone
    std::optional<UnixSeconds> last_backup;  // newest year copy in the backup folder
    std::optional<UnixSeconds> last_save;    // newest year file in the year folder
    HistoryTotals history;
    bool shared = false;  // another computer writes into the backup folder too
};

BackupStatus backup_status();

}  // namespace slantfors
