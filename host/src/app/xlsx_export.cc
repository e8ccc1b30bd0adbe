/*
 * Builds an xlsx workbook from the export model through libxlsxwriter, which writes only to a
 * path. year_xlsx therefore creates a scratch file, writes the month sheets, the savings sheet and
 * then the overview, closes the workbook and reads the bytes back. SheetWriter wraps one worksheet
 * and remembers its first library error, which year_xlsx checks after each sheet. write_sheet
 * returns each month's totals row, and write_overview uses these layouts, in month order, to point
 * its formulas at the month sheets' totals cells.
 */
#include "app/xlsx_export.hh"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace slantfors {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreator = "Slantfors";
// Shown with the reader's own separators: space-grouped thousands and a decimal
// comma in a Swedish spreadsheet.
constexpr const char* kAmountFormat = "#,##0.00";
constexpr const char* kDateFormat = "yyyy-mm-dd";
constexpr unsigned kHeaderRows = 2;  // category names, then Datum / Beskrivning / Belopp
// Each category takes three columns, so category c has its date at column 3c, its description at
// 3c+1 and its amount at 3c+2.
constexpr unsigned kGroupWidth = 3;
constexpr double kDateWidth = 11;
constexpr double kShortestText = 12;
constexpr double kLongestText = 48;

// The format handles are created by and belong to the workbook; this struct only holds the
// pointers, which stay usable until the workbook is closed.
struct Formats {
    lxw_format* heading;
    lxw_format* group_heading;
    lxw_format* amount;
    lxw_format* date;
    lxw_format* total_label;
    lxw_format* total_amount;
};

Formats make_formats(lxw_workbook* book) {
    Formats formats{};
    formats.heading = workbook_add_format(book);
    format_set_bold(formats.heading);
    format_set_bottom(formats.heading, LXW_BORDER_THIN);
    formats.group_heading = workbook_add_format(book);
    format_set_bold(formats.group_heading);
    formats.amount = workbook_add_format(book);
    format_set_num_format(formats.amount, kAmountFormat);
    formats.date = workbook_add_format(book);
    format_set_num_format(formats.date, kDateFormat);
    format_set_align(formats.date, LXW_ALIGN_LEFT);
    formats.total_label = workbook_add_format(book);
    format_set_bold(formats.total_label);
    format_set_top(formats.total_label, LXW_BORDER_THIN);
    formats.total_amount = workbook_add_format(book);
    format_set_bold(formats.total_amount);
    format_set_top(formats.total_amount, LXW_BORDER_THIN);
    format_set_num_format(formats.total_amount, kAmountFormat);
    return formats;
}

// Wraps the name in apostrophes and doubles any apostrophe inside it, so Kalle's becomes
// 'Kalle''s' and can stand before "!" in a formula.
std::string quoted_sheet(std::string_view sheet) {
    std::string quoted = "'";
    for (const char c : sheet) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

// Characters, not bytes: "Översikt" is eight wide.
std::size_t characters_in(std::string_view text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each multi-byte
    // character counts once.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Text widths in characters, within what keeps a sheet readable.
double text_width(std::string_view text) {
    // Two characters of margin, then the clamp: "Beskrivning" (11 characters) gives 13, and a
    // 60-character description gives 48.
    return std::clamp(static_cast<double>(characters_in(text)) + 2, kShortestText, kLongestText);
}

double amount_width(double amount) {
    char buffer[64];
    // The width comes from the number's own digits: 1234567.89 prints as 10 characters, and adding
    // 10/3 for the groups and 2 of margin gives about 15.3.
    const int length = std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    // Room for the digit groups' spaces and a margin.
    return std::max(kShortestText, length + length / 3.0 + 2);
}

bool read_date(const std::string& text, lxw_datetime& date) {
    int year = 0, month = 0, day = 0;
    char end = 0;
    // Exactly ten characters and exactly three conversions: in "2026-3-7xx" the %c takes an "x"
    // and the count becomes 4, so only text shaped like yyyy-mm-dd passes.
    if (text.size() != 10 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3)
        return false;
    // A spreadsheet's calendar starts in 1900; earlier days stay text.
    if (year < 1900 || year > 9999) return false;
    date = lxw_datetime{year, month, day, 0, 0, 0};
    return true;
}

// "=" followed by the parts. (Built by appending: GCC 12 warns falsely about
// "literal" + std::string.)
std::string formula_of(std::initializer_list<std::string_view> parts) {
    std::string formula = "=";
    for (const std::string_view part : parts) formula += part;
    return formula;
}

// A formula that adds up the given cells, or 0 when there are none.
std::string sum_of(const std::vector<std::string>& cells) {
    // With no cells of a kind, a constant 0 keeps the summary formula valid.
    if (cells.empty()) return "=0";
    std::string formula = "=SUM(";
    // Joined with commas: {"B8", "H8"} gives =SUM(B8,H8).
    for (std::size_t i = 0; i < cells.size(); ++i) formula += (i ? "," : "") + cells[i];
    return formula + ")";
}

class SheetWriter {
  public:
    // Keeps a reference to formats, which must outlive the writer; year_xlsx keeps one Formats for
    // all sheets.
    SheetWriter(lxw_worksheet* sheet, const Formats& formats)
        : m_sheet(sheet), m_formats(formats) {}

    void text(unsigned row, unsigned column, const std::string& value,
              lxw_format* format = nullptr) {
        // A string cell: text that begins with "=" stays text, never a formula.
        check(worksheet_write_string(m_sheet, row, column, value.c_str(), format));
    }
    void amount(unsigned row, unsigned column, double value, lxw_format* format) {
        // A zero amount leaves a formatted blank cell; SUM counts it as 0, so the totals are
        // unchanged.
        if (value == 0) {
            check(worksheet_write_blank(m_sheet, row, column, format));
        } else {
            check(worksheet_write_number(m_sheet, row, column, value, format));
        }
    }
    void formula(unsigned row, unsigned column, const std::string& formula, double value,
                 lxw_format* format) {
        // The page's value is stored as the formula's cached result, which a reader that does not
        // calculate shows as it is.
        check(worksheet_write_formula_num(m_sheet, row, column, formula.c_str(), format, value));
    }
    void date(unsigned row, unsigned column, const std::string& value) {
        lxw_datetime date{};
        // A date that reads as yyyy-mm-dd becomes a real date cell; other non-empty text is
        // written as text, and an empty date leaves the cell untouched.
        if (read_date(value, date)) {
            check(worksheet_write_datetime(m_sheet, row, column, &date, m_formats.date));
        } else if (!value.empty()) {
            text(row, column, value);
        }
    }
    void width(unsigned column, double width) {
        check(worksheet_set_column(m_sheet, column, column, width, nullptr));
    }
    void freeze(unsigned rows, unsigned columns) { worksheet_freeze_panes(m_sheet, rows, columns); }

    lxw_error error() const { return m_error; }
    const Formats& formats() const { return m_formats; }

  private:
    void check(lxw_error error) {
        // Only the first error is kept; later calls still run, and year_xlsx reads the error once
        // the whole sheet is written.
        if (error != LXW_NO_ERROR && m_error == LXW_NO_ERROR) m_error = error;
    }
    lxw_worksheet* m_sheet;
    const Formats& m_formats;
    lxw_error m_error = LXW_NO_ERROR;
};

// Where a sheet's totals row and summary landed, for the overview's formulas.
struct SheetLayout {
    // Zero-based row of the totals; write_overview reads it for the month sheet at the same index
    // as its month.
    unsigned totals_row = 0;
};

void write_summary(SheetWriter& out, unsigned row, const ExportSummary& summary,
                   const std::vector<std::string>& in_cells,
                   const std::vector<std::string>& out_cells, unsigned label_column) {
    const Formats& f = out.formats();
    // The values sit just right of the labels, and the third row subtracts the second from the
    // first: labels in column B at row 12 give =C13-C14.
    const unsigned value_column = label_column + 1;
    out.text(row, label_column, "TOTAL IN", f.group_heading);
    out.formula(row, value_column, sum_of(in_cells), summary.total_in, f.total_amount);
    out.text(row + 1, label_column, "TOTAL UT", f.group_heading);
    out.formula(row + 1, value_column, sum_of(out_cells), summary.total_ut, f.total_amount);
    out.text(row + 2, label_column, summary.kvar_label, f.group_heading);
    out.formula(row + 2, value_column,
                formula_of({cell_name(row, value_column), "-", cell_name(row + 1, value_column)}),
                summary.kvar, f.total_amount);
}

SheetLayout write_sheet(SheetWriter& out, const ExportSheet& sheet) {
    const Formats& f = out.formats();
    std::size_t longest = 1;  // a sheet without rows still sums one empty row
    for (const ExportColumn& column : sheet.columns)
        longest = std::max(longest, column.rows.size());
    const unsigned first_row = kHeaderRows;
    // For example, columns of 3 and 5 rows put the totals at zero-based row 7, so the first
    // category sums C3:C7.
    const unsigned totals_row = first_row + static_cast<unsigned>(longest);
    std::vector<std::string> in_cells, out_cells;

    for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
        const ExportColumn& column = sheet.columns[c];
        const unsigned date_col = static_cast<unsigned>(c) * kGroupWidth;
        const unsigned desc_col = date_col + 1, amount_col = date_col + 2;
        out.text(0, date_col, column.name, f.group_heading);
        out.text(1, date_col, "Datum", f.heading);
        out.text(1, desc_col, "Beskrivning", f.heading);
        out.text(1, amount_col, "Belopp", f.heading);
        double desc_width = text_width("Beskrivning");
        // Starts from the total so the column is also wide enough for the totals row.
        double amounts_width = amount_width(column.total);
        for (std::size_t r = 0; r < column.rows.size(); ++r) {
            const ExportRow& row = column.rows[r];
            const unsigned at = first_row + static_cast<unsigned>(r);
            out.date(at, date_col, row.date);
            if (!row.desc.empty()) out.text(at, desc_col, row.desc);
            out.amount(at, amount_col, row.amount, f.amount);
            desc_width = std::max(desc_width, text_width(row.desc));
            amounts_width = std::max(amounts_width, amount_width(row.amount));
        }
        out.text(totals_row, date_col, "", f.total_label);
        out.text(totals_row, desc_col, "Summa", f.total_label);
        out.formula(totals_row, amount_col,
                    formula_of({"SUM(", cell_name(first_row, amount_col), ":",
                                cell_name(totals_row - 1, amount_col), ")"}),
                    column.total, f.total_amount);
        (column.income ? in_cells : out_cells).push_back(cell_name(totals_row, amount_col));
        out.width(date_col, kDateWidth);
        out.width(desc_col, desc_width);
        out.width(amount_col, amounts_width);
    }
    // The summary starts one blank row below the totals, with labels under the first group's
    // Beskrivning and values in its amount column.
    write_summary(out, totals_row + 2, sheet.summary, in_cells, out_cells, 1);
    out.freeze(kHeaderRows, 0);
    return {totals_row};
}

void write_overview(SheetWriter& out, const ExportOverview& overview,
                    const std::vector<SheetLayout>& months) {
    const Formats& f = out.formats();
    // Row 0 holds the category names, rows 1 to n the months and row n+1 the totals, so twelve
    // months put TOTALT at zero-based row 13.
    const unsigned totals_row = 1 + static_cast<unsigned>(overview.months.size());
    std::vector<std::string> in_cells, out_cells;
    out.text(0, 0, "", f.heading);
    out.text(totals_row, 0, "TOTALT", f.total_label);
    double month_width = text_width("TOTALT");
    for (std::size_t m = 0; m < overview.months.size(); ++m) {
        out.text(1 + static_cast<unsigned>(m), 0, overview.months[m].name, f.group_heading);
        month_width = std::max(month_width, text_width(overview.months[m].name));
    }
    out.width(0, month_width);
    for (std::size_t c = 0; c < overview.categories.size(); ++c) {
        const unsigned column = 1 + static_cast<unsigned>(c);
        out.text(0, column, overview.categories[c].name, f.heading);
        double width =
            std::max(text_width(overview.categories[c].name), amount_width(overview.totals[c]));
        for (std::size_t m = 0; m < overview.months.size(); ++m) {
            const ExportMonthTotals& month = overview.months[m];
            // This is the same category's amount column on the month sheet, so the overview's
            // categories must follow the month sheets' column order, and months needs an entry at
            // every index of overview.months.
            const unsigned month_amount_col = static_cast<unsigned>(c) * kGroupWidth + 2;
            out.formula(
                1 + static_cast<unsigned>(m), column,
                formula_of({sheet_cell(month.name, months[m].totals_row, month_amount_col)}),
                month.totals[c], f.amount);
        }
        out.formula(
            totals_row, column,
            formula_of({"SUM(", cell_name(1, column), ":", cell_name(totals_row - 1, column), ")"}),
            overview.totals[c], f.total_amount);
        (overview.categories[c].income ? in_cells : out_cells)
            .push_back(cell_name(totals_row, column));
        out.width(column, width);
    }
    // The overview's summary values go in column B, one blank row below TOTALT.
    write_summary(out, totals_row + 2, overview.summary, in_cells, out_cells, 0);
    out.freeze(1, 1);
}

std::string error_text(lxw_error error) {
    // The library's own texts are English; the user sees its number instead.
    return "arbetsboken kunde inte skrivas (fel " + std::to_string(static_cast<int>(error)) +
           " i arbetsboksbiblioteket)";
}

struct WorkbookCloser {
    void operator()(lxw_workbook* book) const {
        // Deleter for the early returns, so an abandoned workbook is still closed and freed; its
        // error is not looked at.
        if (book) workbook_close(book);
    }
};

// The library writes to a path; the bytes go through a private temporary file.
class ScratchFile {
  public:
    ScratchFile() {
        std::string pattern = (fs::temp_directory_path() / "slantfors-export-XXXXXX").string();
        // mkstemp replaces the X's in place and creates the file; only its name is kept, and the
        // library reopens it by path.
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::close(fd);
            m_path = pattern;
        }
    }
    ~ScratchFile() {
        std::error_code ignored;
        if (!m_path.empty()) fs::remove(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

}  // namespace

std::string cell_name(unsigned row, unsigned column) {
    std::string letters;
    // Bijective base 26 over column + 1: column 27 gives n = 28, which is the letter B, then n =
    // 1, which is the letter A, so AB.
    for (unsigned n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters + std::to_string(row + 1);
}

std::string sheet_cell(std::string_view sheet, unsigned row, unsigned column) {
    return quoted_sheet(sheet) + "!" + cell_name(row, column);
}

Result<std::string> year_xlsx(const ExportModel& model) {
    ScratchFile scratch;
    if (scratch.path().empty())
        return Result<std::string>::failure("ingen tillfällig fil för arbetsboken kunde skapas");
    lxw_workbook* book = workbook_new(scratch.path().c_str());
    if (!book) return Result<std::string>::failure("arbetsboken kunde inte påbörjas");
    std::unique_ptr<lxw_workbook, WorkbookCloser> owner(book);

    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(model.title.c_str());
    properties.author = const_cast<char*>(kCreator);
    workbook_set_properties(book, &properties);
    const Formats formats = make_formats(book);

    std::vector<SheetLayout> layouts;
    auto add = [&](const std::string& name) -> lxw_worksheet* {
        return workbook_add_worksheet(book, name.c_str());
    };
    // The layouts follow model.months order, which write_overview indexes by its own month index.
    for (const ExportSheet& month : model.months) {
        lxw_worksheet* sheet = add(month.name);
        // A null sheet means the library refused the name, for example a duplicate or an invalid
        // one.
        if (!sheet)
            return Result<std::string>::failure("inget blad får heta \"" + month.name + "\"");
        SheetWriter out(sheet, formats);
        layouts.push_back(write_sheet(out, month));
        if (out.error() != LXW_NO_ERROR)
            return Result<std::string>::failure(error_text(out.error()));
    }
    lxw_worksheet* savings = add(model.savings.name);
    if (!savings)
        return Result<std::string>::failure("inget blad får heta \"" + model.savings.name + "\"");
    SheetWriter savings_out(savings, formats);
    write_sheet(savings_out, model.savings);
    if (savings_out.error() != LXW_NO_ERROR)
        return Result<std::string>::failure(error_text(savings_out.error()));
    lxw_worksheet* overview = add(model.overview.name);
    if (!overview)
        return Result<std::string>::failure("inget blad får heta \"" + model.overview.name + "\"");
    SheetWriter out(overview, formats);
    write_overview(out, model.overview, layouts);
    if (out.error() != LXW_NO_ERROR) return Result<std::string>::failure(error_text(out.error()));

    // The workbook is released first so the deleter does not close it again, and the result of the
    // close, which writes the file, is checked.
    const lxw_error closed = workbook_close(owner.release());
    if (closed != LXW_NO_ERROR) return Result<std::string>::failure(error_text(closed));
    std::ifstream in(scratch.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading stops at end of file, which sets eofbit, so only a failure without end of file, such
    // as a file that could not be opened, is an error.
    if (!in.good() && !in.eof())
        return Result<std::string>::failure("arbetsboken kunde inte läsas tillbaka");
    return Result<std::string>::success(std::move(bytes));
}

}  // namespace slantfors
