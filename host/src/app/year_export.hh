#pragma once
// Writing the exported year: which file and format the save dialog's answer
// means, and the write itself, whole or not at all like every other write.

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/result.hh"

namespace slantfors {

enum class ExportFormat { xlsx, csv };

struct ExportTarget {
    std::filesystem::path path;
    ExportFormat format = ExportFormat::xlsx;
    // The name the user confirmed was changed to fit the format.
    bool renamed = false;
};

// The file name's own extension (.xlsx or .csv, in any case), or nothing.
std::optional<ExportFormat> format_of_name(const std::filesystem::path& path);

// A name ending in .csv, or the CSV filter, means CSV; anything else XLSX. The
// name gets the format's extension: added when it has none, swapped when it is
// the other format's (the filter was changed, the suggested name was not).
ExportTarget export_target(const std::filesystem::path& chosen, std::optional<ExportFormat> filter);

// Checks the page's model and writes it in the target's format. A file that only
// the renaming would overwrite, unasked, is left alone.
Status write_year_export(std::string_view model_json, const ExportTarget& target);

}  // namespace slantfors
