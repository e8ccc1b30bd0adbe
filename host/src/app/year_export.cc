#include "app/year_export.hh"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/atomic_write.hh"
#include "app/csv_export.hh"
#include "app/export_model.hh"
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

}  // namespace

std::optional<ExportFormat> format_of_name(const fs::path& path) {
    const std::string extension = lower(path.extension().string());
    if (extension == ".xlsx") return ExportFormat::xlsx;
    if (extension == ".csv") return ExportFormat::csv;
    return std::nullopt;
}

ExportTarget export_target(const fs::path& chosen, std::optional<ExportFormat> filter) {
    const auto named = format_of_name(chosen);
    const bool csv = filter == ExportFormat::csv || named == ExportFormat::csv;
    ExportTarget target{chosen, csv ? ExportFormat::csv : ExportFormat::xlsx, false};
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
    const auto model = read_export_model(model_json);
    if (!model.ok()) return Status::failure(model.error());
    std::error_code error;
    if (target.renamed && fs::symlink_status(target.path, error).type() != fs::file_type::not_found)
        return Status::failure(target.path.string() + " already exists; choose another name");
    if (target.format == ExportFormat::csv)
        return write_file_atomically(target.path, year_csv(model.value()));
    const auto bytes = year_xlsx(model.value());
    if (!bytes.ok()) return Status::failure(bytes.error());
    return write_file_atomically(target.path, bytes.value());
}

}  // namespace slantfors
