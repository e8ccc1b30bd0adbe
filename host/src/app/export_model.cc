/*
 * Parses the page's JSON into an ExportModel, checking each field's presence and kind as it is
 * read. The small readers throw Invalid naming the field, and sheet_of and overview_of build the
 * parts. model_of then checks that the month sheets and the overview agree. read_export_model
 * catches any exception, the parser's included, so a model comes back only when every part was
 * read.
 */
#include "app/export_model.hh"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace slantfors {
namespace {

using nlohmann::json;

constexpr std::size_t kMonths = 12;

struct Invalid : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const json& field(const json& object, const char* name) {
    // A value that is not an object counts as missing, so a row given as a number fails here
    // rather than at operator[].
    if (!object.is_object() || !object.contains(name))
        throw Invalid(std::string("`") + name + "` is missing");
    return object[name];
}

std::string text(const json& object, const char* name) {
    const json& value = field(object, name);
    if (!value.is_string()) throw Invalid(std::string("`") + name + "` is not text");
    return value.get<std::string>();
}

double number_of(const json& value, const char* name) {
    // The isfinite check keeps any value read as infinite or NaN out, so every number in a read
    // model is finite.
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        throw Invalid(std::string("`") + name + "` is not a finite number");
    return value.get<double>();
}

double number(const json& object, const char* name) { return number_of(field(object, name), name); }

bool flag(const json& object, const char* name) {
    const json& value = field(object, name);
    if (!value.is_boolean()) throw Invalid(std::string("`") + name + "` is not true or false");
    return value.get<bool>();
}

const json& list(const json& object, const char* name) {
    const json& value = field(object, name);
    if (!value.is_array()) throw Invalid(std::string("`") + name + "` is not a list");
    return value;
}

ExportSummary summary_of(const json& object) {
    const json& summary = field(object, "summary");
    return {number(summary, "totalIn"), number(summary, "totalUt"), number(summary, "kvar"),
            text(summary, "kvarLabel")};
}

ExportSheet sheet_of(const json& object) {
    // Fields are read in a fixed order (name, columns, then summary), so an object with several
    // faults reports the first of these.
    ExportSheet sheet{.name = text(object, "name")};
    for (const json& column : list(object, "columns")) {
        ExportColumn read{.name = text(column, "name"), .income = flag(column, "income")};
        for (const json& row : list(column, "rows")) {
            // Each row needs date, desc and amount, in that order; the date is taken as any text.
            read.rows.push_back({text(row, "date"), text(row, "desc"), number(row, "amount")});
        }
        read.total = number(column, "total");
        sheet.columns.push_back(std::move(read));
    }
    sheet.summary = summary_of(object);
    return sheet;
}

std::vector<double> numbers(const json& object, const char* name, std::size_t count) {
    std::vector<double> read;
    for (const json& value : list(object, name)) read.push_back(number_of(value, name));
    // The length is checked only after every entry is read, so a non-number entry is reported
    // ahead of a wrong length.
    if (read.size() != count) throw Invalid(std::string("`") + name + "` has the wrong length");
    return read;
}

ExportOverview overview_of(const json& object) {
    ExportOverview overview{.name = text(object, "name")};
    for (const json& category : list(object, "categories")) {
        overview.categories.push_back({text(category, "name"), flag(category, "income")});
    }
    // The totals of every month, and the overview's own totals, must hold one number per category,
    // in category order.
    const std::size_t count = overview.categories.size();
    for (const json& month : list(object, "months")) {
        overview.months.push_back({text(month, "name"), numbers(month, "totals", count)});
    }
    if (overview.months.size() != kMonths) throw Invalid("the overview needs twelve months");
    overview.totals = numbers(object, "totals", count);
    overview.summary = summary_of(object);
    return overview;
}

ExportModel model_of(const json& root) {
    const json& year = field(root, "year");
    // Only a non-negative integer that fits 32 bits is taken. A negative or fractional number, or
    // 4294967296, is refused.
    if (!year.is_number_unsigned() || year.get<std::uint64_t>() > UINT32_MAX)
        throw Invalid("`year` is not a year");
    ExportModel model{.year = year.get<std::uint32_t>(), .title = text(root, "title")};
    for (const json& month : list(root, "months")) model.months.push_back(sheet_of(month));
    if (model.months.size() != kMonths) throw Invalid("the year needs twelve months");
    model.savings = sheet_of(field(root, "savings"));
    model.overview = overview_of(field(root, "overview"));
    // Pairs months[i] of the sheets with overview.months[i] by index; both are known to have
    // twelve entries by now.
    for (std::size_t i = 0; i < kMonths; ++i) {
        // The overview's formulas point at the month sheets' totals by position.
        if (model.months[i].columns.size() != model.overview.categories.size())
            throw Invalid("a month's columns differ from the overview's categories");
        if (model.overview.months[i].name != model.months[i].name)
            throw Invalid("the overview's months differ from the month sheets");
    }
    return model;
}

}  // namespace

Result<ExportModel> read_export_model(std::string_view json_text) {
    try {
        // json::parse throws on malformed text. Both it and Invalid are std::exception, so one
        // catch reports either with the same prefix.
        return Result<ExportModel>::success(model_of(json::parse(json_text)));
    } catch (const std::exception& error) {
        return Result<ExportModel>::failure(std::string("the year to export is not readable: ") +
                                            error.what());
    }
}

}  // namespace slantfors
