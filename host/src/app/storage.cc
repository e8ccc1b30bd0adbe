#include "app/storage.hh"

#include <filesystem>

#include "app/atomic_write.hh"
#include "app/backup_location.hh"
#include "app/file_io.hh"
#include "app/paths.hh"
#include "app/seen_year_files.hh"
#include "app/stored_settings.hh"
#include "app/year_arrivals.hh"
#include "app/year_entry_guard.hh"
#include "app/year_folder.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using Saved = Result<BackupReport>;

// A year is a JSON object. Text of another shape (`null`, `0`, `false`, a list)
// would read as "nothing stored", and the next save would then mirror an empty
// year over the good backup copy; refused, it goes where damaged text goes.
bool looks_like_a_year(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

}  // namespace

Result<std::string> load_data(std::uint32_t year) {
    const auto year_file = year_file_path(year);
    if (!year_file.ok()) return Result<std::string>::failure(year_file.error());
    const fs::path& file = year_file.value();
    if (!exists_following_links(file)) {
        // Watched all the same: a file another computer makes for it is news.
        year_arrivals().note_absent(year);
        seen_year_files().note(file, kAbsentFile);
        return Result<std::string>::success(std::string(kNothingStoredText));
    }
    struct stat opened {};
    auto text = read_text_file(file, Links::follow, &opened);
    if (text.ok() && !looks_like_a_year(text.value())) {
        return Result<std::string>::failure(std::string(kNotAYearText));
    }
    if (text.ok()) {
        year_arrivals().note_known(year, text.value());
        seen_year_files().note(file, identity_of(opened));
    }
    return text;
}

Saved save_data(std::uint32_t year, std::string_view data, IfChanged if_changed) {
    const auto file = year_file_path(year);
    if (!file.ok()) return Saved::failure(file.error());
    if (if_changed == IfChanged::refuse && seen_year_files().changed_since_noted(file.value())) {
        year_arrivals().tell(year);
        return Saved::failure(std::string(kYearChangedText));
    }
    if (auto guarded = guard_year_entry(year, file.value()); !guarded.ok())
        return Saved::failure(guarded.error());
    if (auto written = write_file_atomically(file.value(), data); !written.ok()) {
        return Saved::failure(written.error());
    }
    seen_year_files().note_as_is(file.value());
    year_arrivals().note_known(year, data);
    // Asked for afresh, like every path here: nothing is remembered between steps.
    return Saved::success(mirror_year_into_backup(backup_location_on_disk(), year, data));
}

Result<std::string> load_settings() {
    auto text = read_settings_text();
    if (!text.ok()) return Result<std::string>::failure(text.error());
    return Result<std::string>::success(
        std::move(text.value()).value_or(std::string(kNothingStoredText)));
}

Saved save_settings(std::string_view settings) {
    if (auto written = write_file_atomically(settings_file_path(), settings); !written.ok()) {
        return Saved::failure(written.error());
    }
    return Saved::success(
        mirror_into_backup(backup_location_of(settings), std::string(kSettingsFileName), settings));
}

}  // namespace slantfors
