#include "app/year_versions.hh"

#include <filesystem>

#include "app/atomic_write.hh"
#include "app/backup_location.hh"
#include "app/file_io.hh"
#include "app/mirror.hh"
#include "app/paths.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

inline constexpr std::string_view kNoSuchVersionText = "den versionen finns inte";

Result<fs::path> version_path(std::uint32_t year, std::string_view name) {
    if (!history_copy_time(name, year)) {
        return Result<fs::path>::failure(std::string(kNoSuchVersionText));
    }
    auto folder = existing_backup_folder();
    if (!folder.ok()) return folder;
    const fs::path path = history_folder(folder.value(), year) / std::string(name);
    if (!exists_following_links(path)) {
        return Result<fs::path>::failure(std::string(kNoSuchVersionText));
    }
    return Result<fs::path>::success(path);
}

}  // namespace

Result<std::vector<HistoryCopy>> list_year_versions(std::uint32_t year) {
    const auto folder = existing_backup_folder();
    if (!folder.ok()) return Result<std::vector<HistoryCopy>>::success({});
    return list_history(folder.value(), year);
}

Result<std::string> load_year_version(std::uint32_t year, std::string_view name) {
    const auto path = version_path(year, name);
    if (!path.ok()) return Result<std::string>::failure(path.error());
    return read_text_file(path.value());
}

Result<std::optional<std::string>> restore_year_version(std::uint32_t year, std::string_view name) {
    using Restored = Result<std::optional<std::string>>;
    const auto version = load_year_version(year, name);
    if (!version.ok()) return Restored::failure(version.error());
    const fs::path backup = existing_backup_folder().value();
    const fs::path year_file = data_dir() / year_file_name(year);

    std::optional<std::string> kept;
    if (exists_following_links(year_file)) {
        // Kept byte for byte, readable or not: it is what the user had.
        const auto current = read_regular_file(year_file);
        if (!current.ok()) return Restored::failure(current.error());
        const auto kept_name = keep_in_history(backup, year, current.value().bytes, unix_now());
        if (!kept_name.ok()) return Restored::failure(kept_name.error());
        kept = kept_name.value();
    }
    if (auto written = write_file_atomically(year_file, version.value()); !written.ok()) {
        return Restored::failure(written.error());
    }
    mirror_into_backup(backup_location_on_disk(), year_file_name(year), version.value());
    return Restored::success(kept);
}

}  // namespace slantfors
