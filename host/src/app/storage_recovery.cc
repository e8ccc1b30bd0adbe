#include "app/storage_recovery.hh"

#include "app/backup_location.hh"
#include "app/file_io.hh"
#include "app/folder_room.hh"
#include "app/paths.hh"
#include "app/year_folder.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

bool is_save(std::string_view command) {
    return command == "save_data" || command == "save_settings";
}

// The folder took no write at `was`: it may now, once it has more room.
std::function<bool()> once_more_room(const fs::path& folder) {
    return [folder, was = room_of(folder)] {
        const auto now = room_of(folder);
        return now && (!was || has_more_room(*was, *now));
    };
}

StorageRecovery settings_folder_recovery() {
    const fs::path folder = config_dir();
    return {folder, once_more_room(folder)};
}

// A named year folder that is not there (a drive not mounted) may take the
// year as soon as it is.
StorageRecovery year_folder_recovery() {
    const auto folder = year_dir();
    if (folder.ok()) return {folder.value(), once_more_room(folder.value())};
    return {fs::path(year_folder_on_disk().year_path), [] { return year_dir().ok(); }};
}

// The backup folder, or the chosen folder it should be in: when it was not
// usable (a drive not plugged in), it may work as soon as it is.
StorageRecovery backup_recovery() {
    const auto usable = existing_backup_folder();
    if (usable.ok()) {
        // A backup folder not made yet is made in the chosen folder.
        const fs::path folder =
            exists_following_links(usable.value()) ? usable.value() : usable.value().parent_path();
        auto has_room = once_more_room(folder);
        return {folder, [has_room] { return existing_backup_folder().ok() && has_room(); }};
    }
    const BackupLocation location = backup_location_on_disk();
    const fs::path chosen =
        location.kind == BackupLocation::Kind::named ? fs::path(location.backup_path) : data_dir();
    return {chosen, [] { return existing_backup_folder().ok(); }};
}

}  // namespace

std::optional<StorageRecovery> storage_recovery_after(std::string_view command,
                                                      const CommandOutcome& outcome) {
    if (!is_save(command)) return std::nullopt;
    if (!outcome.ok) {
        return command == "save_data" ? year_folder_recovery() : settings_folder_recovery();
    }
    const auto backup = outcome.value.find("backup");
    if (backup == outcome.value.end() || *backup != "failed") return std::nullopt;
    return backup_recovery();
}

}  // namespace slantfors
