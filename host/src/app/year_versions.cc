#include "app/year_versions.hh"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "app/atomic_write.hh"
#include "app/backup_location.hh"
#include "app/computer_name.hh"
#include "app/file_io.hh"
#include "app/kept_copies.hh"
#include "app/mirror.hh"
#include "app/paths.hh"
#include "app/seen_year_files.hh"
#include "app/shared_backup.hh"
#include "app/year_folder.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

inline constexpr std::string_view kNoSuchVersionText = "den versionen finns inte";

bool is_kept_copy(std::string_view name, std::uint32_t year) {
    return kept_copy_order(name, year).has_value();
}

// A dated copy in the history, or a kept copy in the backup folder. Only a file
// of its own: a link there could name any file of the computer, and the year
// would become its text.
Result<fs::path> version_path(std::uint32_t year, std::string_view name) {
    const bool kept = is_kept_copy(name, year);
    if (!kept && !history_copy_time(name, year)) {
        return Result<fs::path>::failure(std::string(kNoSuchVersionText));
    }
    auto folder = existing_backup_folder();
    if (!folder.ok()) return folder;
    const fs::path path =
        (kept ? folder.value() : history_folder(folder.value(), year)) / std::string(name);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Result<fs::path>::failure(std::string(kNoSuchVersionText));
    }
    return Result<fs::path>::success(path);
}

// The year file is this computer's, unless its text names the computer that
// wrote it.
std::string writer_of_year_file(std::string_view bytes) {
    std::string named = writer_named_in(bytes);
    return named.empty() ? file_safe_computer_name(computer_name()) : named;
}

}  // namespace

Result<std::vector<HistoryCopy>> list_year_versions(std::uint32_t year) {
    using Versions = Result<std::vector<HistoryCopy>>;
    const auto folder = existing_backup_folder();
    if (!folder.ok()) return Versions::success({});
    auto versions = list_history(folder.value(), year);
    if (!versions.ok()) return versions;
    const auto kept = list_kept_copies(year);
    if (!kept.ok()) return Versions::failure(kept.error());
    versions.value().insert(versions.value().end(), kept.value().begin(), kept.value().end());
    std::stable_sort(versions.value().begin(), versions.value().end(),
                     [](const HistoryCopy& a, const HistoryCopy& b) { return a.time > b.time; });
    return versions;
}

Result<std::string> load_year_version(std::uint32_t year, std::string_view name) {
    const auto path = version_path(year, name);
    if (!path.ok()) return Result<std::string>::failure(path.error());
    // Looked at above, and refused again should a link take its place since.
    return read_text_file(path.value(), Links::refuse);
}

Result<std::optional<std::string>> restore_year_version(std::uint32_t year, std::string_view name) {
    using Restored = Result<std::optional<std::string>>;
    const auto version = load_year_version(year, name);
    if (!version.ok()) return Restored::failure(version.error());
    const fs::path backup = existing_backup_folder().value();
    const auto year_file_at = year_file_path(year);
    if (!year_file_at.ok()) return Restored::failure(year_file_at.error());
    const fs::path& year_file = year_file_at.value();

    std::optional<std::string> kept;
    if (exists_following_links(year_file)) {
        // Kept byte for byte, readable or not: it is what the user had.
        const auto current = read_regular_file(year_file);
        if (!current.ok()) return Restored::failure(current.error());
        const auto kept_name = keep_in_history(backup, year, current.value().bytes, unix_now(),
                                               writer_of_year_file(current.value().bytes));
        if (!kept_name.ok()) return Restored::failure(kept_name.error());
        kept = kept_name.value();
    }
    if (auto written = write_file_atomically(year_file, version.value()); !written.ok()) {
        return Restored::failure(written.error());
    }
    seen_year_files().note_as_is(year_file);
    mirror_year_copy(backup_location_on_disk(), year, version.value());
    // Putting back a kept copy answers the question it stood for.
    if (is_kept_copy(name, year)) settle_kept_copies(year);
    return Restored::success(kept);
}

}  // namespace slantfors
