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

// The data folder: $XDG_DATA_HOME/slantfors, or HOME/.local/share/slantfors when
// that variable is unset, empty, not absolute or not UTF-8. It holds the year
// files (unless the settings name another folder), the revisions, conflict copies
// and set-aside entries, and what this computer records of its backups. Created
// (with the folders above it) on every call so that a folder removed while the
// app runs comes back. Without a usable HOME the default starts at the current
// folder.
std::filesystem::path data_dir();

// The configuration folder, where the settings file lives: $XDG_CONFIG_HOME/slantfors,
// or HOME/.config/slantfors, on the same terms and created the same way.
std::filesystem::path config_dir();

// config_dir()/settings.json
std::filesystem::path settings_file_path();

// $XDG_RUNTIME_DIR when it names an absolute UTF-8 path; never created, since the
// system makes it for the session.
std::optional<std::filesystem::path> runtime_dir();

// The same two folders as the variables name them, whatever this run uses:
// where a move out of the old folder puts the files. Created like data_dir().
std::filesystem::path xdg_data_dir();
std::filesystem::path xdg_config_dir();

// HOME/Library/Application Support/Slantfors, where earlier versions kept data
// and settings together. Never created.
std::filesystem::path old_data_dir();

// Set at start when the files could not be moved out of the old folder: this run
// then keeps its data and its settings there, as earlier versions did, rather
// than show an empty year beside the real one.
void stay_in_old_data_dir(bool stay);

// "slantfors-2025.json": the year in plain decimal, no sign, no leading zeros.
std::string year_file_name(std::uint32_t year);

// `backup_path` joined with "Slantfors Backup"; a relative `backup_path` (even an
// empty one) is taken from the current folder. Nothing when the text holds a NUL
// character: the system would cut the path there and name a different folder.
std::optional<std::filesystem::path> backup_folder(std::string_view backup_path);

}  // namespace slantfors
