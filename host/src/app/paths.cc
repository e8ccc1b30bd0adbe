#include "app/paths.hh"

#include <cstdlib>

#include "app/file_io.hh"
#include "app/utf8.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr const char* kFolderName = "slantfors";

bool stays_in_old_data_dir = false;

fs::path home_folder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || !is_valid_utf8(home)) return fs::path(".");
    return fs::path(home);
}

// A base folder variable counts only when it names an absolute path; a relative
// one would depend on where the app was started. Paths reach the page as JSON
// text, so one that is not UTF-8 counts as unset too.
std::optional<fs::path> absolute_folder_in(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/' || !is_valid_utf8(value)) return std::nullopt;
    return fs::path(value);
}

fs::path made(fs::path folder) {
    create_folders(folder);
    return folder;
}

}  // namespace

fs::path xdg_data_dir() {
    return made(absolute_folder_in("XDG_DATA_HOME").value_or(home_folder() / ".local" / "share") /
                kFolderName);
}

fs::path xdg_config_dir() {
    return made(absolute_folder_in("XDG_CONFIG_HOME").value_or(home_folder() / ".config") /
                kFolderName);
}

fs::path data_dir() { return stays_in_old_data_dir ? made(old_data_dir()) : xdg_data_dir(); }

fs::path config_dir() { return stays_in_old_data_dir ? made(old_data_dir()) : xdg_config_dir(); }

fs::path settings_file_path() { return config_dir() / std::string(kSettingsFileName); }

std::optional<fs::path> runtime_dir() { return absolute_folder_in("XDG_RUNTIME_DIR"); }

fs::path old_data_dir() { return home_folder() / "Library" / "Application Support" / "Slantfors"; }

void stay_in_old_data_dir(bool stay) { stays_in_old_data_dir = stay; }

std::string year_file_name(std::uint32_t year) {
    return std::string(kYearFilePrefix) + std::to_string(year) + std::string(kYearFileSuffix);
}

std::optional<fs::path> backup_folder(std::string_view backup_path) {
    if (backup_path.find('\0') != std::string_view::npos) return std::nullopt;
    return fs::path(std::string(backup_path)) / std::string(kBackupFolderName);
}

}  // namespace slantfors
