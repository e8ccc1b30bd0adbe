#include "app/storage.hh"

#include <filesystem>

#include "app/atomic_write.hh"
#include "app/backup_location.hh"
#include "app/file_io.hh"
#include "app/paths.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using Saved = Result<BackupReport>;

Result<std::string> load_text_or_nothing(const fs::path& file) {
    if (!exists_following_links(file)) {
        return Result<std::string>::success(std::string(kNothingStoredText));
    }
    return read_text_file(file);
}

}  // namespace

Result<std::string> load_data(std::uint32_t year) {
    return load_text_or_nothing(data_dir() / year_file_name(year));
}

Saved save_data(std::uint32_t year, std::string_view data) {
    const std::string file_name = year_file_name(year);
    if (auto written = write_file_atomically(data_dir() / file_name, data); !written.ok()) {
        return Saved::failure(written.error());
    }
    // Asked for afresh, like every path here: nothing is remembered between steps.
    return Saved::success(mirror_year_into_backup(backup_location_on_disk(), year, data));
}

Result<std::string> load_settings() {
    return load_text_or_nothing(data_dir() / std::string(kSettingsFileName));
}

Saved save_settings(std::string_view settings) {
    const std::string file_name(kSettingsFileName);
    if (auto written = write_file_atomically(data_dir() / file_name, settings); !written.ok()) {
        return Saved::failure(written.error());
    }
    return Saved::success(mirror_into_backup(backup_location_of(settings), file_name, settings));
}

}  // namespace slantfors
