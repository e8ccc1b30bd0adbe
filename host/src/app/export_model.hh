#pragma once
// The year as the page hands it over for export: its sheets, the rows that hold
// data and the totals the page shows. Read from the page's JSON text and checked
// whole before any file is written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hh"

namespace slantfors {

struct ExportRow {
    std::string date;  // YYYY-MM-DD or empty
    std::string desc;
    double amount = 0;
};

struct ExportColumn {
    std::string name;
    bool income = false;  // counted in (TOTAL IN) rather than out
    std::vector<ExportRow> rows;
    double total = 0;
};

struct ExportSummary {
    double total_in = 0;
    double total_ut = 0;
    double kvar = 0;
    std::string kvar_label;
};

struct ExportSheet {
    std::string name;
    std::vector<ExportColumn> columns;
    ExportSummary summary;
};

struct ExportCategory {
    std::string name;
    bool income = false;
};

struct ExportMonthTotals {
    std::string name;            // the month sheet's name
    std::vector<double> totals;  // in category order
};

struct ExportOverview {
    std::string name;
    std::vector<ExportCategory> categories;
    std::vector<ExportMonthTotals> months;
    std::vector<double> totals;
    ExportSummary summary;
};

struct ExportModel {
    std::uint32_t year = 0;
    std::string title;
    std::vector<ExportSheet> months;  // twelve, January first
    ExportSheet savings;
    ExportOverview overview;
};

// Fails with a text naming what is wrong; a model that is read is whole: twelve
// months, every month with the overview's categories, every number finite.
Result<ExportModel> read_export_model(std::string_view json_text);

}  // namespace slantfors
