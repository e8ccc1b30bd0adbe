#pragma once
// Moving a year file that the interface could not read out of the way, so that the
// next save of that year cannot overwrite what the user may still want back.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/result.hh"

namespace slantfors {

// Renames the year's file in the data folder to
// "slantfors-<year>.json.unreadable-<UTC time, e.g. 20261216T115229Z>", adding
// "-1", "-2", … rather than replace a file already there. The new name does not end
// in ".json", so a restore never takes it back. Answers the new full path, or
// nothing when the year has no file.
Result<std::optional<std::string>> set_aside_year_file(std::uint32_t year);
Result<std::optional<std::string>> set_aside_year_file(std::uint32_t year,
                                                       std::chrono::system_clock::time_point now);

// "20261216T115229Z"
std::string utc_timestamp(std::chrono::system_clock::time_point when);

}  // namespace slantfors
