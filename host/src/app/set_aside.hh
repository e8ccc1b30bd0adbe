#pragma once
// Moving a file that the interface could not read out of the way, so that the
// next save cannot overwrite what the user may still want back.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hh"

namespace slantfors {

using SetAside = Result<std::optional<std::string>>;

// Renames `file` to "<its name>.<mark>-<UTC time, e.g. 20261216T115229Z>" in its
// folder, adding "-1", "-2", … rather than replace a file already there. A link is
// moved itself, its target left alone. Answers the new full path, or nothing when
// there is no such file.
SetAside set_aside_file(const std::filesystem::path& file, std::string_view mark,
                        std::chrono::system_clock::time_point now);

// "slantfors-<year>.json.unreadable-<time>" in the year folder. The new name does
// not end in ".json", so a restore never takes it back.
SetAside set_aside_year_file(std::uint32_t year);
SetAside set_aside_year_file(std::uint32_t year, std::chrono::system_clock::time_point now);

// "settings.json.unreadable-<time>" beside the settings file.
SetAside set_aside_settings_file();
SetAside set_aside_settings_file(std::chrono::system_clock::time_point now);

// "20261216T115229Z"
std::string utc_timestamp(std::chrono::system_clock::time_point when);

}  // namespace slantfors
