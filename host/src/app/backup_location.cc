#include "app/backup_location.hh"

#include <sys/stat.h>

#include <cerrno>

#include "app/file_io.hh"
#include "app/os_error.hh"
#include "app/paths.hh"
#include "app/settings_record.hh"

namespace fs = std::filesystem;

namespace slantfors {

BackupLocation backup_location_of(std::string_view settings_text) {
    const auto record = read_settings_record(settings_text);
    if (!record) return {BackupLocation::Kind::unreadable, {}};
    if (!record->backup_path) return {BackupLocation::Kind::off, {}};
    return {BackupLocation::Kind::named, *record->backup_path};
}

BackupLocation backup_location_on_disk() {
    const fs::path file = data_dir() / std::string(kSettingsFileName);
    if (!exists_following_links(file)) return {BackupLocation::Kind::off, {}};
    const auto text = read_text_file(file);
    if (!text.ok()) return {BackupLocation::Kind::unreadable, {}};
    return backup_location_of(text.value());
}

std::string missing_folder_text(std::string_view backup_path) {
    return "mappen " + std::string(backup_path) + " finns inte";
}

namespace {

// The backup folder inside the chosen one, when the chosen folder is there.
Result<fs::path> backup_folder_if_chosen_exists(std::string_view backup_path) {
    const auto folder = backup_folder(backup_path);
    // An empty path is the current folder, which the join leaves implicit.
    const fs::path chosen =
        backup_path.empty() ? fs::path(".") : fs::path(std::string(backup_path));
    // A path with a NUL names no folder that can exist.
    if (!folder || !exists_following_links(chosen)) {
        return Result<fs::path>::failure(missing_folder_text(backup_path));
    }
    return Result<fs::path>::success(*folder);
}

}  // namespace

Result<fs::path> open_backup_folder(std::string_view backup_path) {
    auto folder = backup_folder_if_chosen_exists(backup_path);
    if (!folder.ok()) return folder;
    if (::mkdir(folder.value().c_str(), 0777) != 0 && errno != EEXIST) {
        return Result<fs::path>::failure(last_os_error_text());
    }
    return folder;
}

Result<fs::path> existing_backup_folder() {
    const BackupLocation location = backup_location_on_disk();
    switch (location.kind) {
        case BackupLocation::Kind::off:
            return Result<fs::path>::failure(std::string(kNoBackupFolderText));
        case BackupLocation::Kind::unreadable:
            return Result<fs::path>::failure(std::string(kSettingsUnreadableText));
        case BackupLocation::Kind::named:
            break;
    }
    return backup_folder_if_chosen_exists(location.backup_path);
}

}  // namespace slantfors
