/*
 * Tests the year export from single fields up to whole files. csv_amount and csv_text format one
 * CSV field each, and year_csv joins them into the full file. cell_name and sheet_cell name
 * spreadsheet cells. read_export_model decides whether the page's JSON is whole, and export_target
 * turns a chosen path and filter into a path and format. write_year_export ties these together: it
 * reads the model and writes only the chosen target. On any failure it writes nothing and answers
 * in Swedish. model_json is the sample year most tests share.
 */
#include "app/year_export.hh"

#include <gtest/gtest.h>

#include <string>

#include "app/csv_export.hh"
#include "app/export_model.hh"
#include "app/xlsx_export.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// Amounts use a decimal comma, with no thousands groups and no exponent. Zero and negative zero
// both give an empty field, as the March row of 0 shows in the full CSV below.
TEST(CsvAmount, DecimalCommaNoGroupsNothingForZero) {
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        {1234.5, "1234,5"}, {90.48, "90,48"},
        {-50, "-50"},       {1000000000000, "1000000000000"},  // no exponent, however large
        {0.05, "0,05"},     {0, ""},
        {-0.0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_amount(c.amount), c.text) << c.amount;
}

// A field holding a semicolon, a quote, CR or LF is quoted, with inner quotes doubled. A leading
// =, +, - or @ gets an apostrophe. "=A1;B1" needs both, and the apostrophe goes inside the quotes.
TEST(CsvText, QuotesWhatWouldSplitAFieldAndKeepsFormulasText) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"Hyra", "Hyra"},
        {"", ""},
        {"Mat; dryck", "\"Mat; dryck\""},
        {"15\" skärm", "\"15\"\" skärm\""},
        {"rad ett\nrad två", "\"rad ett\nrad två\""},
        {"rad\r\n", "\"rad\r\n\""},
        {"=1+1", "'=1+1"},
        {"+46 70", "'+46 70"},
        {"-5 rabatt", "'-5 rabatt"},
        {"@summa", "'@summa"},
        {"=A1;B1", "\"'=A1;B1\""},
        {"a=b", "a=b"},  // only the first character makes a formula
        {"'citat'", "'citat'"},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_text(c.text), c.field) << c.text;
}

// A year with one income row in January, a difficult description in March and a
// savings withdrawal; every other month is empty.
std::string model_json() {
    // Every month gets the same two columns, Inkomst and Mat/Tobak, matching the overview's two
    // categories. Every stated total is 0 except the savings column's 2000.
    std::string months;
    const char* names[] = {"Januari", "Februari", "Mars",      "April",   "Maj",      "Juni",
                           "Juli",    "Augusti",  "September", "Oktober", "November", "December"};
    std::string overview_months;
    for (int m = 0; m < 12; ++m) {
        std::string inkomst = "[]", mat = "[]";
        if (m == 0) inkomst = R"([{"date":"2026-01-25","desc":"Lön","amount":31250.5}])";
        // Two March rows: one with no date and a description holding a semicolon, quotes and a
        // newline, and one starting like a formula with an amount of 0.
        if (m == 2)
            mat = R"([{"date":"","desc":"ICA; \"extra\"\nkvitto","amount":-12.3},)"
                  R"({"date":"2026-03-02","desc":"=1+1","amount":0}])";
        // A comma goes before every month but the first, so the twelve objects form one JSON
        // array.
        months +=
            std::string(m ? "," : "") + R"({"name":")" + names[m] +
            R"(","columns":[{"name":"Inkomst","income":true,"rows":)" + inkomst +
            R"(,"total":0},{"name":"Mat/Tobak","income":false,"rows":)" + mat +
            R"(,"total":0}],"summary":{"totalIn":0,"totalUt":0,"kvar":0,"kvarLabel":"KVAR"}})";
        overview_months +=
            std::string(m ? "," : "") + R"({"name":")" + names[m] + R"(","totals":[0,0]})";
    }
    // Each overview month holds two totals, one per category; the validation test shortens one to
    // a single 0.
    return R"({"year":2026,"title":"Slantfors 2026","months":[)" + months +
           R"(],"savings":{"name":"Sparande","columns":[{"name":"Uttag","income":false,)"
           R"("rows":[{"date":"2026-07-01","desc":"Semester","amount":2000}],"total":2000}],)"
           R"("summary":{"totalIn":0,"totalUt":2000,"kvar":-2000,"kvarLabel":"Kvar på spar"}},)"
           R"("overview":{"name":"Översikt","categories":[{"name":"Inkomst","income":true},)"
           R"({"name":"Mat/Tobak","income":false}],"months":[)" +
           overview_months +
           R"(],"totals":[0,0],"summary":{"totalIn":0,"totalUt":0,"kvar":0,"kvarLabel":"KVAR"}}})";
}

// Rows end in CR LF while the newline inside the quoted description stays a bare LF. The savings
// row has no month and names its category as sheet name, colon and column.
TEST(YearCsv, EveryEntryByteForByte) {
    const auto model = read_export_model(model_json());
    ASSERT_TRUE(model.ok()) << model.error();
    EXPECT_EQ(year_csv(model.value()),
              "\xEF\xBB\xBF"
              "År;Månad;Kategori;Datum;Beskrivning;Belopp\r\n"
              "2026;Januari;Inkomst;2026-01-25;Lön;31250,5\r\n"
              "2026;Mars;Mat/Tobak;;\"ICA; \"\"extra\"\"\nkvitto\";-12,3\r\n"
              "2026;Mars;Mat/Tobak;2026-03-02;'=1+1;\r\n"
              "2026;;Sparande: Uttag;2026-07-01;Semester;2000\r\n");
}

// Rows and columns count from 0, and columns run A to Z, then AA: 26 gives AA, 701 gives ZZ and
// 702 gives AAA. Sheet names are quoted with inner apostrophes doubled, so row 5, column 11 of
// Mars is 'Mars'!L6.
TEST(XlsxReferences, CellsAndOtherSheetsCells) {
    const struct {
        unsigned row, column;
        const char* name;
    } cells[] = {{0, 0, "A1"},   {4, 2, "C5"},   {0, 25, "Z1"},   {9, 26, "AA10"},
                 {0, 51, "AZ1"}, {0, 52, "BA1"}, {0, 701, "ZZ1"}, {0, 702, "AAA1"}};
    for (const auto& c : cells) EXPECT_EQ(cell_name(c.row, c.column), c.name) << c.name;
    EXPECT_EQ(sheet_cell("Mars", 5, 11), "'Mars'!L6");
    EXPECT_EQ(sheet_cell("Barnens' sparande", 0, 0), "'Barnens'' sparande'!A1");
}

TEST(ExportModel, RefusesAModelThatIsNotWhole) {
    const std::string whole = model_json();
    // Swaps only the first occurrence, so each case breaks one rule of an otherwise whole model.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The last case finds its text first in January, the first month with empty Mat/Tobak rows. It
    // leaves January one column against two overview categories.
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"not json", "not JSON"},
        {replaced(R"("year":2026)", R"("year":-1)"), "a negative year"},
        {replaced(R"("year":2026)", R"("year":"2026")"), "a year as text"},
        {replaced(R"({"name":"Februari",)", R"({"nome":"Februari",)"), "a month without a name"},
        {replaced(R"("amount":31250.5)", R"("amount":"31250,5")"), "an amount as text"},
        {replaced(R"({"name":"Inkomst","income":true,"rows":[{)",
                  R"({"name":"Inkomst","income":1,"rows":[{)"),
         "income not true or false"},
        {replaced(R"("totals":[0,0]})", R"("totals":[0]})"), "an overview month too short"},
        {replaced(
             R"(,{"name":"Mat/Tobak","income":false,"rows":[],"total":0}],"summary":{"totalIn":0,"totalUt":0,"kvar":0,"kvarLabel":"KVAR"}})",
             R"(],"summary":{"totalIn":0,"totalUt":0,"kvar":0,"kvarLabel":"KVAR"}})"),
         "a month with fewer columns than the overview"},
    };
    // The untouched model must pass first, so each refusal below comes from its one change.
    ASSERT_TRUE(read_export_model(whole).ok());
    for (const auto& c : cases) EXPECT_FALSE(read_export_model(c.text).ok()) << c.why;
}

// A .csv or .xlsx ending, in any letter case, usually keeps the name. Without one, the filter's
// format, or xlsx by default, is appended and renamed is set. Traced: a .xlsx name under the CSV
// filter becomes .csv, while a .csv name under the XLSX filter stays CSV. .2026 is no known
// ending, so .xlsx is appended after it.
TEST(ExportTarget, TheNameOrTheFilterPicksTheFormat) {
    const struct {
        const char* chosen;
        std::optional<ExportFormat> filter;
        const char* path;
        ExportFormat format;
        bool renamed;
    } cases[] = {
        {"/d/slantfors-2026.xlsx", std::nullopt, "/d/slantfors-2026.xlsx", ExportFormat::xlsx,
         false},
        {"/d/budget.csv", std::nullopt, "/d/budget.csv", ExportFormat::csv, false},
        {"/d/budget.CSV", std::nullopt, "/d/budget.CSV", ExportFormat::csv, false},
        {"/d/budget", std::nullopt, "/d/budget.xlsx", ExportFormat::xlsx, true},
        {"/d/budget", ExportFormat::csv, "/d/budget.csv", ExportFormat::csv, true},
        // The filter was switched to CSV, the suggested name left as it was.
        {"/d/slantfors-2026.xlsx", ExportFormat::csv, "/d/slantfors-2026.csv", ExportFormat::csv,
         true},
        {"/d/budget.csv", ExportFormat::xlsx, "/d/budget.csv", ExportFormat::csv, false},
        {"/d/budget.2026", std::nullopt, "/d/budget.2026.xlsx", ExportFormat::xlsx, true},
    };
    for (const auto& c : cases) {
        const ExportTarget target = export_target(c.chosen, c.filter);
        EXPECT_EQ(target.path, fs::path(c.path)) << c.chosen;
        EXPECT_EQ(target.format, c.format) << c.chosen;
        EXPECT_EQ(target.renamed, c.renamed) << c.chosen;
    }
}

using YearExportTest = test_support::TempHomeTest;

TEST_F(YearExportTest, WritesTheChosenFormatAndNothingElse) {
    const fs::path csv = work() / "år.csv";
    ASSERT_TRUE(write_year_export(model_json(), {csv, ExportFormat::csv, false}).ok());
    // The CSV starts with the same three bytes year_csv writes before its header.
    EXPECT_EQ(read_bytes(csv).substr(0, 3), "\xEF\xBB\xBF");
    const fs::path xlsx = work() / "år.xlsx";
    ASSERT_TRUE(write_year_export(model_json(), {xlsx, ExportFormat::xlsx, false}).ok());
    EXPECT_EQ(read_bytes(xlsx).substr(0, 2), "PK");  // a zip container
    // Only the two exports exist afterwards, so writing leaves no other file behind.
    EXPECT_EQ(names_in(work()), (std::vector<std::string>{"år.csv", "år.xlsx"}));
}

TEST_F(YearExportTest, ABrokenModelOrARenameOntoAFileWritesNothing) {
    const fs::path target = work() / "budget.csv";
    // A model that does not read is refused before any file is made.
    EXPECT_FALSE(write_year_export("{}", {target, ExportFormat::csv, false}).ok());
    EXPECT_FALSE(fs::exists(target));
    write_bytes(target, "someone else's file");
    // With renamed set, an existing file at the target is refused and keeps its bytes.
    const auto refused = write_year_export(model_json(), {target, ExportFormat::csv, true});
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(read_bytes(target), "someone else's file");
}

TEST_F(YearExportTest, AFolderThatCannotBeWrittenIsReported) {
    const auto failed =
        write_year_export(model_json(), {work() / "missing" / "x.csv", ExportFormat::csv, false});
    ASSERT_FALSE(failed.ok());
    // The system's reason comes in Swedish with its number, after the general prefix.
    EXPECT_EQ(failed.error(), "filen kunde inte skrivas: mappen finns inte (fel 2)");
}

// What the user reads after "Kunde inte exportera:" is Swedish, whatever failed.
TEST_F(YearExportTest, EveryFailureIsToldInSwedish) {
    std::string infinite_total = model_json();
    // 12 is the length of "total":2000, so exactly that text becomes 1e400, which no double can
    // hold.
    infinite_total.replace(infinite_total.find(R"("total":2000)"), 12, R"("total":1e400)");
    const fs::path taken = work() / "budget.csv";
    write_bytes(taken, "someone else's file");
    const struct {
        std::string model;
        ExportTarget target;
        std::string error;
    } cases[] = {
        {"{}",
         {work() / "a.csv", ExportFormat::csv, false},
         "året som skulle exporteras kunde inte läsas"},
        {"[1,",
         {work() / "a.xlsx", ExportFormat::xlsx, false},
         "året som skulle exporteras kunde inte läsas"},
        // Too large for a double: the page never hands over such a total.
        {infinite_total,
         {work() / "a.xlsx", ExportFormat::xlsx, false},
         "året som skulle exporteras kunde inte läsas"},
        {model_json(),
         {taken, ExportFormat::csv, true},
         taken.string() + " finns redan; välj ett annat namn"},
        {model_json(),
         {work() / "saknas" / "a.xlsx", ExportFormat::xlsx, false},
         "filen kunde inte skrivas: mappen finns inte (fel 2)"},
    };
    for (const auto& c : cases) {
        const auto failed = write_year_export(c.model, c.target);
        ASSERT_FALSE(failed.ok()) << c.target.path;
        EXPECT_EQ(failed.error(), c.error) << c.target.path;
    }
    // After every failure the folder still holds only the file placed there first.
    EXPECT_EQ(names_in(work()), (std::vector<std::string>{"budget.csv"}));
}

}  // namespace
}  // namespace slantfors
