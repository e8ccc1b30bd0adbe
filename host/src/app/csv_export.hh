#pragma once
// Every entry of the year as one CSV file that a Swedish spreadsheet opens as it
// stands: semicolons between fields, decimal commas, ISO dates, UTF-8 with a byte
// order mark, CRLF line ends and quoting as RFC 4180 has it.

#include <string>
#include <string_view>

#include "app/export_model.hh"

namespace slantfors {

inline constexpr std::string_view kCsvHeader = "År;Månad;Kategori;Datum;Beskrivning;Belopp";

// The whole file, byte order mark first.
std::string year_csv(const ExportModel& model);

// An amount with a decimal comma, no digit groups, as few decimals as it takes to
// read back the same; an empty field for no amount.
std::string csv_amount(double amount);

// A text field: quoted when it holds a separator, a quote or a line end. Text
// that a spreadsheet would run as a formula gets a leading apostrophe, so that it
// stays text.
std::string csv_text(std::string_view text);

}  // namespace slantfors
