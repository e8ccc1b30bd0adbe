#pragma once
// A year folder or backup folder the settings name inside the old data folder
// goes along when that folder's files move (data_move.hh), so the settings must
// name it where it went. One named anywhere else stays exactly as it is.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace slantfors {

// The settings text with `year_path` and `backup_path` that lie in `from` (or
// are `from` itself) named at the same place in `to`. Nothing when neither does,
// or the text is no JSON object: the file then moves byte for byte.
std::optional<std::string> settings_moved_along(std::string_view settings_text,
                                                const std::filesystem::path& from,
                                                const std::filesystem::path& to);

}  // namespace slantfors
