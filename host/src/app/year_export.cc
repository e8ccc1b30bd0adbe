#include "app/year_export.hh"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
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

// The page shows the user these texts as they are, after "Kunde inte exportera:".
// A write's error names the system's number, "... (os error 2)"; the user is
// told in Swedish what it means, with the number for a bug report.
std::string swedish_os_error(std::string_view text) {
    constexpr std::string_view kMark = "(os error ";
    const auto at = text.rfind(kMark);
    int number = 0;
    if (at == std::string_view::npos ||
        std::from_chars(text.data() + at + kMark.size(), text.data() + text.size(), number).ec !=
            std::errc())
        return "filen kunde inte skrivas";
    static constexpr struct {
        int number;
        const char* meaning;
    } kMeanings[] = {
        {ENOENT, "mappen finns inte"},
        {EACCES, "behörighet saknas"},
        {EPERM, "behörighet saknas"},
        {ENOSPC, "disken är full"},
        {EDQUOT, "diskkvoten är slut"},
        {EROFS, "platsen är skrivskyddad"},
        {ENOTDIR, "en del av sökvägen är ingen mapp"},
        {EISDIR, "namnet är en mapp"},
        {ENAMETOOLONG, "namnet är för långt"},
        {ELOOP, "sökvägen har för många länkar"},
        {EEXIST, "filen finns redan"},
        {EIO, "ett läs- eller skrivfel på disken"},
    };
    const char* meaning = "systemet gav ett fel";
    for (const auto& known : kMeanings) {
        if (known.number == number) meaning = known.meaning;
    }
    return std::string("filen kunde inte skrivas: ") + meaning + " (fel " + std::to_string(number) +
           ")";
}

Status written(Status status) {
    return status.ok() ? status : Status::failure(swedish_os_error(status.error()));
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
    // The model's own complaint names its fields, which tells a developer, not the
    // user: the page only hands over a model it built.
    const auto model = read_export_model(model_json);
    if (!model.ok()) return Status::failure("året som skulle exporteras kunde inte läsas");
    std::error_code error;
    if (target.renamed && fs::symlink_status(target.path, error).type() != fs::file_type::not_found)
        return Status::failure(target.path.string() + " finns redan; välj ett annat namn");
    if (target.format == ExportFormat::csv)
        return written(write_file_atomically(target.path, year_csv(model.value())));
    const auto bytes = year_xlsx(model.value());
    if (!bytes.ok()) return Status::failure(bytes.error());
    return written(write_file_atomically(target.path, bytes.value()));
}

}  // namespace slantfors
