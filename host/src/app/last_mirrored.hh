#pragma once
// What this computer last wrote as each year's backup copy, per backup folder.
// A backup copy that differs from it was written by someone else since: another
// computer sharing the folder, whose work the next mirror must not wipe out. Kept
// in the data folder, since it belongs to this computer.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace slantfors {

inline constexpr std::string_view kLastMirroredFileName = ".backup-mirrored.json";

// The bytes' size and SHA-256: "1234:9f86d0…".
std::string fingerprint_of(std::string_view bytes);

// The fingerprint recorded for the year's copy in `backup_folder`; nothing when
// this computer has written none there (or the record cannot be read).
std::optional<std::string> last_mirrored(const std::filesystem::path& backup_folder,
                                         std::uint32_t year);

// Records `bytes` as the year's copy this computer wrote into `backup_folder`,
// writing only when it changed. Best effort: without the record the next mirror
// keeps one copy more in the history, never one fewer.
void note_mirrored(const std::filesystem::path& backup_folder, std::uint32_t year,
                   std::string_view bytes);

}  // namespace slantfors
