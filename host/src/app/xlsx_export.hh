#pragma once
// The year as a spreadsheet workbook: a sheet per month with each category as a
// group of Datum / Beskrivning / Belopp columns, the savings sheet, and an
// overview whose formulas add up the month sheets. Real dates and numbers; totals
// are SUM formulas that carry the page's values, so a change made in the
// spreadsheet adds up while a reader that does not calculate still sees them.

#include <string>
#include <string_view>

#include "app/export_model.hh"

namespace slantfors {

// The workbook's bytes, or why it could not be made.
Result<std::string> year_xlsx(const ExportModel& model);

// "A1"-style reference of a zero-based cell: (0, 0) is A1, (4, 27) is AB5.
std::string cell_name(unsigned row, unsigned column);

// A reference to a cell of another sheet, the sheet's name quoted: 'Mars'!C7.
std::string sheet_cell(std::string_view sheet, unsigned row, unsigned column);

}  // namespace slantfors
