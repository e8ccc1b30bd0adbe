/*
 * Builds the year's CSV text. year_csv writes the header, then one line per row: month sheets and
 * their columns first, in model order, then the savings columns, whose rows get an empty month and
 * a prefixed category. add_line formats every line the same way, passing text fields through
 * csv_text and the amount through csv_amount.
 */
#include "app/csv_export.hh"

#include <charconv>
#include <cmath>

namespace slantfors {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSavingsCategoryPrefix = "Sparande: ";

// Empty text never counts as a formula.
bool runs_as_formula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

void add_line(std::string& out, std::uint32_t year, std::string_view month,
              std::string_view category, const ExportRow& row) {
    out += std::to_string(year);
    out += ';';
    out += csv_text(month);
    out += ';';
    out += csv_text(category);
    out += ';';
    out += csv_text(row.date);
    out += ';';
    out += csv_text(row.desc);
    out += ';';
    out += csv_amount(row.amount);
    out += kLineEnd;
}

}  // namespace

std::string csv_amount(double amount) {
    // Zero, NaN and infinities all give the same empty field.
    if (amount == 0 || !std::isfinite(amount)) return {};
    char buffer[400];
    // Fixed format with no precision gives the shortest digits that read back as the same double,
    // e.g. 1234.5 gives "1234.5". The largest double has 309 integer digits, so the buffer is
    // large enough.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed);
    std::string text(buffer, written.ptr);
    // Example: "1234.5" becomes "1234,5".
    if (const auto point = text.find('.'); point != std::string::npos) text[point] = ',';
    return text;
}

std::string csv_text(std::string_view text) {
    std::string field;
    // The apostrophe goes on before the quoting check, so "=a;b" comes out as "'=a;b" in quotes.
    if (runs_as_formula(text)) field += '\'';
    field += text;
    if (field.find_first_of(";\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        // A quote inside the field is doubled: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string year_csv(const ExportModel& model) {
    std::string out(kByteOrderMark);
    out += kCsvHeader;
    out += kLineEnd;
    for (const ExportSheet& month : model.months) {
        for (const ExportColumn& column : month.columns) {
            for (const ExportRow& row : column.rows)
                add_line(out, model.year, month.name, column.name, row);
        }
    }
    // The savings sheet belongs to no month; its rows say which column they are from.
    for (const ExportColumn& column : model.savings.columns) {
        const std::string category = std::string(kSavingsCategoryPrefix) + column.name;
        for (const ExportRow& row : column.rows) add_line(out, model.year, "", category, row);
    }
    return out;
}

}  // namespace slantfors
