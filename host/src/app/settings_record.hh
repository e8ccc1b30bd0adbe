#pragma once
// The host reads the settings record for the folders it names (the backup
// folder and the folder the year files live in), for the name this computer
// signs its backup copies with, and for the page's zoom.

#include <optional>
#include <string>
#include <string_view>

namespace slantfors {

struct SettingsRecord {
    std::optional<std::string> backup_path;  // absent or null: no backup folder named
    // Absent, or not text: the system's host name is used. A name of the wrong
    // kind never stops the backup, so it does not make the record unreadable.
    std::optional<std::string> computer_name;
    std::optional<std::string> year_path;  // absent, null or empty: the data folder
    // Absent, or not a number: the page shows at its normal size. Like the
    // name, a zoom of the wrong kind never makes the record unreadable.
    std::optional<double> zoom;
    // This computer's id (computer_id.hh); anything but sixteen lowercase hex
    // digits counts as none, and is replaced, never a reason to refuse the record.
    std::optional<std::string> computer_id;
};

// Nothing when the text is unreadable as a record: not a JSON object, `backup_path`
// or `year_path` neither text nor null, or a member given twice. Every other
// member, `theme` included, is the page's business: a record that lacks one
// still names its backup folder, so the copies keep coming.
std::optional<SettingsRecord> read_settings_record(std::string_view text);

}  // namespace slantfors
