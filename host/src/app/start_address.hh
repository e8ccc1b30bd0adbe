#pragma once
// The address the page is loaded from, with what it should know at start in
// its query.

#include <string>
#include <string_view>

namespace slantfors {

// `base` with "?mark-first-sheet" when the benchmarks ask for the first drawn
// sheet to be marked, and "recovered=<reason>" when the page is loaded again
// after its process ended ("crashed", "memory"), joined with "&". An empty
// reason adds nothing.
std::string start_address(std::string_view base, bool mark_first_sheet,
                          std::string_view recovered_reason = {});

}  // namespace slantfors
