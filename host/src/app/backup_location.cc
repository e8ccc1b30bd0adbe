/*
 * Turns the settings into a backup folder while refusing to write to a drive that has gone. The
 * settings, from text or read afresh from disk, become a BackupLocation.
 * backup_folder_if_chosen_exists checks that the chosen folder is there, and
 * backup_folder_on_its_drive also compares its drive with the recorded one. make_backup_folder
 * then creates only the innermost folder. open_backup_folder creates the folder, while
 * existing_backup_folder never does. recreate_backup_folder skips the drive check and records the
 * current drive, so later checks compare against that drive.
 */
#include "app/backup_location.hh"

#include <sys/stat.h>

#include <cerrno>

#include "app/backup_drive.hh"
#include "app/file_io.hh"
#include "app/os_error.hh"
#include "app/paths.hh"
#include "app/settings_record.hh"
#include "app/stored_settings.hh"

namespace fs = std::filesystem;

namespace slantfors {

namespace {

BackupLocation backup_location_in(const SettingsRecord& record) {
    // Only a missing backup_path is off; an empty string still counts as named and resolves to the
    // current folder.
    if (!record.backup_path) return {BackupLocation::Kind::off, {}};
    return {BackupLocation::Kind::named, *record.backup_path};
}

}  // namespace

BackupLocation backup_location_of(std::string_view settings_text) {
    const auto record = read_settings_record(settings_text);
    if (!record) return {BackupLocation::Kind::unreadable, {}};
    return backup_location_in(*record);
}

BackupLocation backup_location_on_disk() {
    const StoredSettings stored = stored_settings();
    // No settings file reads as off, the same as settings that name no folder.
    switch (stored.kind) {
        case StoredSettings::Kind::absent:
            return {BackupLocation::Kind::off, {}};
        case StoredSettings::Kind::unreadable:
            return {BackupLocation::Kind::unreadable, {}};
        case StoredSettings::Kind::read:
            break;
    }
    return backup_location_in(stored.record);
}

std::string missing_folder_text(std::string_view backup_path) {
    return "mappen " + std::string(backup_path) + " finns inte";
}

std::string drive_gone_text(std::string_view backup_path) {
    return "Backupenheten är inte ansluten: " + std::string(backup_path);
}

namespace {

// An empty path is the current folder, which the join leaves implicit.
fs::path chosen_folder(std::string_view backup_path) {
    return backup_path.empty() ? fs::path(".") : fs::path(std::string(backup_path));
}

bool drive_gone(std::string_view backup_path, const fs::path& folder) {
    // With no recorded identity (never written, or recorded for another folder) there is nothing
    // to compare, so the drive is not called gone.
    const auto recorded = recorded_drive(backup_path);
    if (!recorded) return false;
    const auto now = drive_identity_of(chosen_folder(backup_path));
    // An identity that cannot be read now counts as gone. On the same drive, a backup folder that
    // has vanished also counts as gone, since the copies went into it.
    if (!now || !is_same_drive(*recorded, *now)) return true;
    return !exists_following_links(folder);
}

// The backup folder inside the chosen one, when the chosen folder is there.
Result<fs::path> backup_folder_if_chosen_exists(std::string_view backup_path) {
    const auto folder = backup_folder(backup_path);
    // A path with a NUL names no folder that can exist.
    if (!folder || !exists_following_links(chosen_folder(backup_path))) {
        return Result<fs::path>::failure(missing_folder_text(backup_path));
    }
    return Result<fs::path>::success(*folder);
}

// As above, and on the drive the copies went to.
Result<fs::path> backup_folder_on_its_drive(std::string_view backup_path) {
    auto folder = backup_folder_if_chosen_exists(backup_path);
    // The drive is checked only when the chosen folder exists, so a missing folder reports
    // missing_folder_text instead of drive_gone_text.
    if (folder.ok() && drive_gone(backup_path, folder.value())) {
        return Result<fs::path>::failure(drive_gone_text(backup_path));
    }
    return folder;
}

// The chosen folder the settings file names, or why there is none.
Result<std::string> chosen_path_on_disk() {
    const BackupLocation location = backup_location_on_disk();
    switch (location.kind) {
        case BackupLocation::Kind::off:
            return Result<std::string>::failure(std::string(kNoBackupFolderText));
        case BackupLocation::Kind::unreadable:
            return Result<std::string>::failure(std::string(kSettingsUnreadableText));
        case BackupLocation::Kind::named:
            break;
    }
    return Result<std::string>::success(location.backup_path);
}

Result<fs::path> make_backup_folder(Result<fs::path> folder) {
    if (!folder.ok()) return folder;
    // One level only, since the chosen folder was checked to exist; mode 0777 is narrowed by the
    // umask, and an existing entry is accepted.
    if (::mkdir(folder.value().c_str(), 0777) != 0 && errno != EEXIST) {
        return Result<fs::path>::failure(last_os_error_text());
    }
    return folder;
}

}  // namespace

bool backup_drive_gone(std::string_view backup_path) {
    const auto folder = backup_folder_if_chosen_exists(backup_path);
    // A missing chosen folder answers false: it is reported as missing, not as a drive that has
    // gone.
    return folder.ok() && drive_gone(backup_path, folder.value());
}

void note_backup_written(std::string_view backup_path) {
    // When the identity cannot be read, nothing is recorded and the earlier record stays.
    if (const auto identity = drive_identity_of(chosen_folder(backup_path))) {
        record_drive(backup_path, *identity);
    }
}

Result<fs::path> recreate_backup_folder() {
    const auto chosen = chosen_path_on_disk();
    if (!chosen.ok()) return Result<fs::path>::failure(chosen.error());
    // There is no drive check here, so this succeeds where open_backup_folder refuses; recording
    // the current drive afterwards makes later checks pass on it.
    auto folder = make_backup_folder(backup_folder_if_chosen_exists(chosen.value()));
    if (folder.ok()) note_backup_written(chosen.value());
    return folder;
}

Result<fs::path> open_backup_folder(std::string_view backup_path) {
    // make_backup_folder passes a failure through unchanged, so a missing folder or a drive that
    // has gone is never created.
    return make_backup_folder(backup_folder_on_its_drive(backup_path));
}

Result<fs::path> existing_backup_folder() {
    const auto chosen = chosen_path_on_disk();
    if (!chosen.ok()) return Result<fs::path>::failure(chosen.error());
    // Reading only, so no mkdir: the result may name a backup folder that does not exist yet.
    return backup_folder_on_its_drive(chosen.value());
}

}  // namespace slantfors
