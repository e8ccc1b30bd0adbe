#pragma once
// Where the backup copies go: the folder "Slantfors Backup" inside the folder the
// settings record names. Only that one folder is ever created. The chosen folder
// itself must already be there: when a USB stick is unplugged its mount point is
// gone, and making it again would fill the internal disk with copies nobody sees.

#include <filesystem>
#include <string>
#include <string_view>

#include "app/result.hh"

namespace slantfors {

inline constexpr std::string_view kSettingsUnreadableText = "inställningarna kunde inte läsas";
inline constexpr std::string_view kNoBackupFolderText = "ingen backup-plats är vald";

struct BackupLocation {
    enum class Kind {
        off,         // no settings yet, or no folder named
        unreadable,  // the settings text is not a record we can read
        named,
    };
    Kind kind = Kind::off;
    std::string backup_path;  // named: the chosen folder, as the settings give it
};

// As the settings text names it.
BackupLocation backup_location_of(std::string_view settings_text);

// As the settings file names it, read afresh. No file there is
// `off`; a file that cannot be read as text is `unreadable`.
BackupLocation backup_location_on_disk();

// "mappen /media/usb finns inte"
std::string missing_folder_text(std::string_view backup_path);

// "Backupenheten är inte ansluten: /media/usb"
std::string drive_gone_text(std::string_view backup_path);

// True when copies were written into the chosen folder before and it is now on
// another filesystem, or its backup folder has gone: the drive they went to is
// not there. Such a folder is never made again without the user asking.
bool backup_drive_gone(std::string_view backup_path);

// The backup folder of a named location, made if missing (one folder, never the
// ones above it) unless its drive is gone. Fails with missing_folder_text when
// the chosen folder is not there, drive_gone_text when its drive is gone, or
// with the system's text when the backup folder cannot be made.
Result<std::filesystem::path> open_backup_folder(std::string_view backup_path);

// After a copy landed in the backup folder of `backup_path`: the drive it is on
// is the one later copies must go to.
void note_backup_written(std::string_view backup_path);

// The user asked for the backup folder to be made again in the chosen folder the
// settings file names, wherever that folder now is. Fails when none is named or
// the chosen folder is not there.
Result<std::filesystem::path> recreate_backup_folder();

// The backup folder the settings file names, as it stands: never made here,
// since reading has nothing to find in a folder that is not there. Fails with
// why there is none: no folder named, settings that cannot be read, or the
// chosen folder missing or its drive gone. The backup folder itself may still
// be missing.
Result<std::filesystem::path> existing_backup_folder();

}  // namespace slantfors
