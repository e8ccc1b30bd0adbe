/*
 * Decides where the year files live: the folder named by the settings' year path, or the data
 * folder when none is named or the settings cannot be read. year_dir checks a named folder with
 * stat on every call, so links are followed, and reports a missing folder or a non-folder in
 * Swedish instead of falling back. year_folder_status gives the page the same answer, with that
 * error kept apart.
 */
#include "app/year_folder.hh"

#include <sys/stat.h>

#include "app/file_io.hh"
#include "app/paths.hh"
#include "app/settings_record.hh"
#include "app/stored_settings.hh"

namespace fs = std::filesystem;

namespace slantfors {

namespace {

YearFolder year_folder_in(const SettingsRecord& record) {
    // An empty year path counts as none and gives the default YearFolder, as when no path is set.
    if (!record.year_path || record.year_path->empty()) return {};
    return {YearFolder::Kind::named, *record.year_path};
}

}  // namespace

YearFolder year_folder_of(std::string_view settings_text) {
    const auto record = read_settings_record(settings_text);
    if (!record) return {YearFolder::Kind::unreadable, {}};
    return year_folder_in(*record);
}

YearFolder year_folder_on_disk() {
    const StoredSettings stored = stored_settings();
    switch (stored.kind) {
        case StoredSettings::Kind::absent:
            return {};
        case StoredSettings::Kind::unreadable:
            return {YearFolder::Kind::unreadable, {}};
        case StoredSettings::Kind::read:
            break;
    }
    return year_folder_in(stored.record);
}

std::string missing_year_folder_text(std::string_view year_path) {
    return "årsmappen " + std::string(year_path) + " finns inte";
}

std::string year_folder_not_a_folder_text(std::string_view year_path) {
    return "årsmappen " + std::string(year_path) + " är ingen mapp";
}

namespace {

using Folder = Result<fs::path>;

Folder named_folder(std::string_view year_path) {
    // The system would cut a path at a NUL and name another folder.
    if (year_path.find('\0') != std::string_view::npos) {
        // A path holding a NUL is reported as missing, so it is never passed on to stat.
        return Folder::failure(missing_year_folder_text(year_path));
    }
    const fs::path folder{std::string(year_path)};
    struct stat info {};
    // Any stat failure is reported as a missing folder, and a link to a folder passes as the
    // folder itself.
    if (::stat(folder.c_str(), &info) != 0) {
        return Folder::failure(missing_year_folder_text(year_path));
    }
    if (!S_ISDIR(info.st_mode)) return Folder::failure(year_folder_not_a_folder_text(year_path));
    return Folder::success(folder);
}

}  // namespace

Result<fs::path> year_dir() {
    const YearFolder folder = year_folder_on_disk();
    switch (folder.kind) {
        case YearFolder::Kind::data_folder:
        // Settings that cannot be read fall back to the data folder, just as when no folder is
        // named.
        case YearFolder::Kind::unreadable:
            return Folder::success(data_dir());
        case YearFolder::Kind::named:
            break;
    }
    return named_folder(folder.year_path);
}

YearFolderStatus year_folder_status() {
    const YearFolder named = year_folder_on_disk();
    // The bool tells whether a folder is named, and only a named folder can carry an error.
    if (named.kind != YearFolder::Kind::named) return {data_dir().string(), false, std::nullopt};
    const auto folder = named_folder(named.year_path);
    return {named.year_path, true,
            folder.ok() ? std::nullopt : std::optional<std::string>(folder.error())};
}

Result<fs::path> year_file_path(std::uint32_t year) {
    auto folder = year_dir();
    // On failure the folder error passes through unchanged, and no file name is added.
    if (folder.ok()) folder.value() /= year_file_name(year);
    return folder;
}

}  // namespace slantfors
