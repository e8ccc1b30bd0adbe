#pragma once
// The dated copies of one year in the backup history, as the page lists them, reads
// them and puts one back in place of the year file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/history.hh"
#include "app/result.hh"

namespace slantfors {

// Newest first, the kept copies of a year that could not be read among them. No
// backup folder (or none named) has no copies.
Result<std::vector<HistoryCopy>> list_year_versions(std::uint32_t year);

// The text of one copy. `name` must be a copy name of that year, dated or kept:
// a name from the page never becomes any other path, and a link is refused.
Result<std::string> load_year_version(std::uint32_t year, std::string_view name);

// Replaces the year file with the copy `name`, after keeping the year file as it
// is now as a dated copy of its own, so that this too can be taken back. The
// backup copy follows. Answers the name the replaced year file was kept under,
// or nothing when the year had no file.
Result<std::optional<std::string>> restore_year_version(std::uint32_t year, std::string_view name);

}  // namespace slantfors
