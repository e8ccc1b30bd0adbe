#pragma once
// How big an export the host takes on. Writing a workbook of a million rows
// held the window for seconds; a year typed by hand stays far below these.

#include <cstddef>
#include <string_view>

#include "app/result.hh"

namespace slantfors {

inline constexpr std::size_t kMostExportRows = 100000;
inline constexpr std::size_t kLargestExportBytes = 32 * 1024 * 1024;

inline constexpr std::string_view kExportTooManyRowsText =
    "Exporten är för stor: över 100 000 rader";
inline constexpr std::string_view kExportTooLargeText = "Exporten är för stor: över 32 MiB";

// Looked at before the save dialog opens: the text's size first, then its rows
// (entries of any "rows" list), counted in one pass that stops at the first
// row too many. What the model holds otherwise is read_export_model's to judge.
Status check_export_size(std::string_view model_json);

}  // namespace slantfors
