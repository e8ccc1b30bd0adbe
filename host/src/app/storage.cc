#include "app/storage.hh"

#include <filesystem>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/paths.hh"
#include "app/settings_record.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

Result<std::string> load_text_or_nothing(const fs::path& file) {
    if (!exists_following_links(file)) {
        return Result<std::string>::success(std::string(kNothingStoredText));
    }
    return read_text_file(file);
}

// A backup copy is a courtesy: a missing, unreadable or unwritable backup folder
// must never cost the user the save itself, so every failure here stays silent.
void mirror(std::string_view settings_text, std::string_view file_name, std::string_view contents) {
    const auto record = read_settings_record(settings_text);
    if (!record || !record->backup_path) return;
    const auto folder = backup_folder(*record->backup_path);
    if (!folder) return;
    create_folders(*folder);
    (void)write_file_atomically(*folder / std::string(file_name), contents);
}

}  // namespace

Result<std::string> load_data(std::uint32_t year) {
    return load_text_or_nothing(data_dir() / year_file_name(year));
}

Status save_data(std::uint32_t year, std::string_view data) {
    const std::string file_name = year_file_name(year);
    if (auto written = write_file_atomically(data_dir() / file_name, data); !written.ok()) {
        return written;
    }
    // Asked for afresh, like every path here: nothing is remembered between steps.
    const auto settings = read_text_file(data_dir() / std::string(kSettingsFileName));
    if (settings.ok()) mirror(settings.value(), file_name, data);
    return ok_status();
}

Result<std::string> load_settings() {
    return load_text_or_nothing(data_dir() / std::string(kSettingsFileName));
}

Status save_settings(std::string_view settings) {
    const std::string file_name(kSettingsFileName);
    if (auto written = write_file_atomically(data_dir() / file_name, settings); !written.ok()) {
        return written;
    }
    mirror(settings, file_name, settings);
    return ok_status();
}

}  // namespace slantfors
