#pragma once
// The settings file as this computer holds it, read in one place: every part of
// the host that goes by a setting (the year folder, the backup folder, this
// computer's name and id, the zoom) asks here, so all read the same file the
// same way.

#include <optional>
#include <string>

#include "app/result.hh"
#include "app/settings_record.hh"

namespace slantfors {

// The file's text: nothing when there is no settings file, or why it could not
// be read.
Result<std::optional<std::string>> read_settings_text();

struct StoredSettings {
    enum class Kind {
        absent,      // no settings file: every setting at its default
        unreadable,  // a file that could not be read, or whose text is no record
        read,
    };
    Kind kind = Kind::absent;
    SettingsRecord record;  // meaningful when read
    std::string text;       // the file's text, when it could be read
};

StoredSettings stored_settings();

}  // namespace slantfors
