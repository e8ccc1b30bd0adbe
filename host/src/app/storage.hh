#pragma once
// The four storage commands: the year files in the year folder (year_folder.hh)
// and the settings file in the configuration folder, each save mirrored into the backup
// folder the settings name.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/mirror.hh"
#include "app/result.hh"

namespace slantfors {

// What a load answers when nothing exists at the file's path.
inline constexpr std::string_view kNothingStoredText = "null";

inline constexpr std::string_view kNotAYearText = "årsfilen innehåller inget år";

// The year file's text as stored, or "null" when there is none. Text that is
// not a JSON object fails with kNotAYearText; a named year folder that is
// missing fails with its own text, never answering "null" for a year that
// may well be stored there.
Result<std::string> load_data(std::uint32_t year);

// What a save does with a year file that changed since the page last saw it
// (seen_year_files.hh): refuses with kYearChangedText, telling the file to the
// page as news, or writes over it when the user chose to put the year back.
enum class IfChanged { refuse, replace };

// Stores `data` as the year file, then mirrors it into the backup folder named by
// the settings file on disk. Only the year file's own write can fail the save; the
// answer says how the backup copy went.
Result<BackupReport> save_data(std::uint32_t year, std::string_view data,
                               IfChanged if_changed = IfChanged::refuse);

// The settings file's text as stored, or "null" when there is none.
Result<std::string> load_settings();

// Stores `settings` as the settings file, then mirrors it into the backup folder
// named by this very text, so a new folder takes effect with the save that names it.
Result<BackupReport> save_settings(std::string_view settings);

}  // namespace slantfors
