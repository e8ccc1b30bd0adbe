#pragma once
// The host reads the settings record for one thing only: the backup folder.

#include <optional>
#include <string>
#include <string_view>

namespace slantfors {

struct SettingsRecord {
    std::optional<std::string> backup_path;  // absent or null: no backup folder named
    std::string theme;
};

// Nothing when the text is unreadable as a record: not a JSON object, `theme`
// missing or not text, `backup_path` neither text nor null, or a member given twice.
// Other members are ignored. An unreadable record is no error; it means no mirroring.
std::optional<SettingsRecord> read_settings_record(std::string_view text);

}  // namespace slantfors
