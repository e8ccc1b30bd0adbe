#pragma once
// Where the user's files live and what they are called.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace slantfors {

inline constexpr std::string_view kSettingsFileName = "settings.json";
inline constexpr std::string_view kBackupFolderName = "Slantfors Backup";
inline constexpr std::string_view kYearFilePrefix = "slantfors-";
inline constexpr std::string_view kYearFileSuffix = ".json";

// HOME/Library/Application Support/Slantfors, created (with the folders above it)
// on every call so that a folder removed while the app runs comes back. Without a
// usable HOME (unset, or not UTF-8) the folders start at the current folder.
std::filesystem::path data_dir();

// "slantfors-2025.json": the year in plain decimal, no sign, no leading zeros.
std::string year_file_name(std::uint32_t year);

// `backup_path` joined with "Slantfors Backup"; a relative `backup_path` (even an
// empty one) is taken from the current folder. Nothing when the text holds a NUL
// character: the system would cut the path there and name a different folder.
std::optional<std::filesystem::path> backup_folder(std::string_view backup_path);

}  // namespace slantfors
