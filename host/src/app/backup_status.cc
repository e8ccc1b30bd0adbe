/*
 * Gathers what the backup state shows: the newest save in the year folder, then the backup folder.
 * When there is no usable folder, it gives the reason and whether to offer making the folder
 * again. Otherwise it gives the folder, its newest copy, the history totals and whether the folder
 * is shared.
 */
#include "app/backup_status.hh"

#include <sys/stat.h>

#include <filesystem>

#include "app/backup_location.hh"
#include "app/computer_name.hh"
#include "app/file_io.hh"
#include "app/folder_listing.hh"
#include "app/restore.hh"
#include "app/shared_backup.hh"
#include "app/year_folder.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// The newest modification time of the year files in `folder`.
std::optional<UnixSeconds> newest_year_file(const fs::path& folder) {
    std::optional<UnixSeconds> newest;
    FolderListing listing(folder);
    if (listing.get() == nullptr) return newest;
    while (const dirent* entry = ::readdir(listing.get())) {
        // Only names of restorable shape count, so hidden temporary files left by an interrupted
        // write are skipped.
        if (!is_restorable_name(entry->d_name)) continue;
        struct stat info {};
        // stat follows links, so a link to a regular year file counts, while folders and broken
        // links are skipped.
        if (::stat((folder / entry->d_name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (!newest || info.st_mtime > *newest) newest = info.st_mtime;
    }
    return newest;
}

}  // namespace

BackupStatus backup_status() {
    BackupStatus status;
    // When the year folder cannot be found, last_save stays empty.
    if (const auto years = year_dir(); years.ok()) {
        status.last_save = newest_year_file(years.value());
    }
    const auto folder = existing_backup_folder();
    if (!folder.ok()) {
        status.problem = folder.error();
        const BackupLocation location = backup_location_on_disk();
        // Making the folder again is offered only when a named folder's drive has gone, not when
        // the folder is missing, no folder is named or the settings cannot be read.
        status.recreate =
            location.kind == BackupLocation::Kind::named && backup_drive_gone(location.backup_path);
        return status;
    }
    status.folder = folder.value().string();
    status.last_backup = newest_year_file(folder.value());
    status.history = history_totals(folder.value());
    status.shared =
        is_backup_folder_shared(folder.value(), file_safe_computer_name(computer_name()));
    return status;
}

}  // namespace slantfors
