#pragma once
// Where the year files live: the folder the settings record names as
// `year_path`, or the data folder when it names none. Two computers may keep
// their years in one folder that a sync engine shares between them, so the
// settings, the window state and the instance lock never move there: they
// belong to one computer and stay in the data folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hh"

namespace slantfors {

struct YearFolder {
    enum class Kind {
        data_folder,  // no settings yet, or no folder named
        unreadable,   // the settings text is not a record we can read
        named,
    };
    Kind kind = Kind::data_folder;
    std::string year_path;  // named: the folder as the settings give it
};

// As the settings text names it; an empty `year_path` names none.
YearFolder year_folder_of(std::string_view settings_text);

// As the settings file names it, read afresh on every call:
// a folder chosen a moment ago takes effect with the next load or save.
YearFolder year_folder_on_disk();

// Every text about the folder itself begins with "årsmappen ": the page tells
// by it a folder out of reach, whose year is not damaged, from a year file
// that cannot be read.

// "årsmappen /media/sync finns inte"
std::string missing_year_folder_text(std::string_view year_path);

// "årsmappen /media/sync är ingen mapp"
std::string year_folder_not_a_folder_text(std::string_view year_path);

// The folder the year files live in now. A named folder is never made: when it
// is missing (a drive not mounted, a share not synced yet) the years must not
// land on the internal disk where nobody looks for them, so this fails with
// missing_year_folder_text. Settings that cannot be read give the data folder,
// as before any folder could be named: the year is still saved, and the backup
// copy's failure tells the user that the settings need a look.
Result<std::filesystem::path> year_dir();

// For the settings overlay: where the years are, and why they cannot be read
// or written there now.
struct YearFolderStatus {
    std::string folder;                  // as named, or the data folder
    bool named = false;                  // false: the data folder, none named
    std::optional<std::string> problem;  // year_dir()'s failure
};
YearFolderStatus year_folder_status();

// "slantfors-<year>.json" in year_dir().
Result<std::filesystem::path> year_file_path(std::uint32_t year);

}  // namespace slantfors
