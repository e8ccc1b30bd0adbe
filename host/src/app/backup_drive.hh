#pragma once
// Which filesystem a chosen backup folder was on when copies were last written
// there. An unplugged drive often leaves its mount point behind as an empty
// folder of the internal disk; copies made there would sit where nobody looks,
// while the settings said the backup was fine. The identity is kept in the
// data folder, since it belongs to this computer.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace slantfors {

inline constexpr std::string_view kBackupDriveFileName = ".backup-drive.json";

struct DriveIdentity {
    std::uint64_t device = 0;  // st_dev of the chosen folder
    std::uint64_t fsid = 0;    // statfs f_fsid; 0 where the filesystem gives none
    std::int64_t type = 0;     // statfs f_type

    bool operator==(const DriveIdentity&) const = default;
};

// The identity of the filesystem `folder` is on; nothing when it cannot be read.
std::optional<DriveIdentity> drive_identity_of(const std::filesystem::path& folder);

// The same filesystem: the same device, or (a drive plugged in again under
// another device number) the same kind of filesystem with the same id.
bool is_same_drive(const DriveIdentity& was, const DriveIdentity& is);

// The identity recorded for `backup_path`; nothing when none was, or when the
// record names another folder (a newly chosen folder has no history yet).
std::optional<DriveIdentity> recorded_drive(std::string_view backup_path);

// Records `identity` for `backup_path`, writing only when it changed. Best effort:
// a record that cannot be written leaves the backup as careful as it was before.
void record_drive(std::string_view backup_path, const DriveIdentity& identity);

}  // namespace slantfors
