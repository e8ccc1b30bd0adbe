#include "app/paths.hh"

#include <cstdlib>

#include "app/file_io.hh"
#include "app/utf8.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

fs::path home_folder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || !is_valid_utf8(home)) return fs::path(".");
    return fs::path(home);
}

}  // namespace

fs::path data_dir() {
    fs::path folder = home_folder() / "Library" / "Application Support" / "Slantfors";
    create_folders(folder);
    return folder;
}

std::string year_file_name(std::uint32_t year) {
    return std::string(kYearFilePrefix) + std::to_string(year) + std::string(kYearFileSuffix);
}

std::optional<fs::path> backup_folder(std::string_view backup_path) {
    if (backup_path.find('\0') != std::string_view::npos) return std::nullopt;
    return fs::path(std::string(backup_path)) / std::string(kBackupFolderName);
}

}  // namespace slantfors
