/*
 * Turns the save dialog's chosen path and filter into a target path and format, then writes the
 * page's export model there as CSV or XLSX through an atomic write. export_target has to run
 * first: its renamed flag makes write_year_export refuse a name that already exists. Failures come
 * back as Swedish text for the page.
 */
#include "app/year_export.hh"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/atomic_write.hh"
#include "app/csv_export.hh"
#include "app/export_model.hh"
#include "app/os_error.hh"
#include "app/xlsx_export.hh"

namespace slantfors {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* extension_of(ExportFormat format) {
    return format == ExportFormat::csv ? ".csv" : ".xlsx";
}

// The page shows the user these texts as they are, after "Kunde inte exportera:".
Status written(Status status) {
    if (status.ok()) return status;
    return Status::failure("filen kunde inte skrivas: " + swedish_os_error_text(status.error()));
}

}  // namespace

std::optional<ExportFormat> format_of_name(const fs::path& path) {
    const std::string extension = lower(path.extension().string());
    if (extension == ".xlsx") return ExportFormat::xlsx;
    if (extension == ".csv") return ExportFormat::csv;
    return std::nullopt;
}

ExportTarget export_target(const fs::path& chosen, std::optional<ExportFormat> filter) {
    const auto named = format_of_name(chosen);
    // CSV wins when either the filter or the name says CSV. Example: "år.xlsx" with the CSV filter
    // gives csv; the name differs, so its extension is swapped to "år.csv" and renamed is set.
    // "år" with no filter gives xlsx and "år.xlsx".
    const bool csv = filter == ExportFormat::csv || named == ExportFormat::csv;
    ExportTarget target{chosen, csv ? ExportFormat::csv : ExportFormat::xlsx, false};
    // A name that already fits its format is kept, with renamed left false.
    if (named == target.format) return target;
    if (named) {
        target.path.replace_extension(extension_of(target.format));
    } else {
        target.path += extension_of(target.format);
    }
    target.renamed = true;
    return target;
}

Status write_year_export(std::string_view model_json, const ExportTarget& target) {
    // The model's own complaint names its fields, which tells a developer, not the
    // user: the page only hands over a model it built.
    const auto model = read_export_model(model_json);
    if (!model.ok()) return Status::failure("året som skulle exporteras kunde inte läsas");
    std::error_code error;
    // Any status but not_found refuses, including a dangling link and a status that could not be
    // read.
    if (target.renamed && fs::symlink_status(target.path, error).type() != fs::file_type::not_found)
        return Status::failure(target.path.string() + " finns redan; välj ett annat namn");
    if (target.format == ExportFormat::csv)
        return written(write_file_atomically(target.path, year_csv(model.value())));
    const auto bytes = year_xlsx(model.value());
    // The XLSX builder's own error text is passed on as it is.
    if (!bytes.ok()) return Status::failure(bytes.error());
    return written(write_file_atomically(target.path, bytes.value()));
}

}  // namespace slantfors
