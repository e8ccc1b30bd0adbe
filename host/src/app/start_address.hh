#pragma once
// The address the page is loaded from, with what it should know at start in
// its query.

#include <optional>
#include <string>
#include <string_view>

#include "app/data_move_news.hh"

namespace slantfors {

// `base` with "?mark-first-sheet" when the benchmarks ask for the first drawn
// sheet to be marked, "recovered=<reason>" when the page is loaded again
// after its process ended ("crashed", "memory"), and "data-moved=<text>" (or
// "data-move-failed=<text>" for a problem) when this start moved the user's
// files, joined with "&". An empty reason adds nothing. The news is only for
// the first load: a page loaded again has told it already.
std::string start_address(std::string_view base, bool mark_first_sheet,
                          std::string_view recovered_reason = {},
                          const std::optional<DataMoveNews>& data_move = std::nullopt);

// Every byte but letters, digits and "-._~" as %XX, so that any text (a path
// with spaces, "&" or "+" in it) reads back whole from the query.
std::string query_value(std::string_view text);

}  // namespace slantfors
