/*
 * Tests read_settings_record, which parses a settings text into a record with optional
 * backup_path, computer_name and year_path strings, or refuses the whole text. Each test loops
 * over a table of JSON texts and prints a `why` label on failure. Only a JSON object is readable,
 * and a member named twice at the top level refuses it. backup_path and year_path must be a string
 * or null when present. A computer_name of the wrong type simply reads as absent.
 */
#include "app/settings_record.hh"

#include <gtest/gtest.h>

namespace slantfors {
namespace {

// One ReadingRules row. `readable` says whether the text yields a record at all, and backup_path
// is compared only when it does. nullopt means no folder is named, which is distinct from "", a
// relative folder.
struct RecordCase {
    const char* text;
    bool readable;
    std::optional<std::string> backup_path;
    const char* why;
};

// Whitespace and a leading byte-order mark around the object are accepted, but trailing content or
// a trailing comma refuses the text. theme's value is never checked. A backup_path that is a
// number, list or bool refuses the record instead of reading as absent.
TEST(SettingsRecord, ReadingRules) {
    const RecordCase cases[] = {
        {R"({"backup_path":"/media/usb","theme":"dark"})", true, "/media/usb", "both members"},
        {R"({"theme":"light","backup_path":"/media/usb","lastView":"mar"})", true, "/media/usb",
         "other members ignored"},
        {R"({"theme":"light"})", true, std::nullopt, "backup_path absent"},
        {R"({"backup_path":null,"theme":"light"})", true, std::nullopt, "backup_path null"},
        {R"({"backup_path":"","theme":"light"})", true, "", "empty text is a (relative) folder"},
        {R"({"backup_path":"/\u00c5r","theme":"x"})", true, "/\xC3\x85r",
         "escapes decoded; theme's value unused"},
        {" \n{\"theme\":\"dark\"}\n ", true, std::nullopt, "whitespace around"},
        {"\xEF\xBB\xBF{\"theme\":\"dark\"}", true, std::nullopt,
         "a leading byte-order mark is skipped by the reader"},
        {R"({"theme":"dark","extra":{"a":1,"a":2}})", true, std::nullopt,
         "duplicates inside an ignored member do not count"},
        {R"({"backup_path":"/media/usb"})", true, "/media/usb",
         "theme missing: the page's business, not the backup's"},
        {R"({"backup_path":"/media/usb","theme":1})", true, "/media/usb", "theme a number"},
        {R"({"backup_path":"/media/usb","theme":null})", true, "/media/usb", "theme null"},
        {R"({})", true, std::nullopt, "an empty record names no folder"},
        {R"({"backup_path":5,"theme":"dark"})", false, std::nullopt, "backup_path a number"},
        {R"({"backup_path":["/a"],"theme":"dark"})", false, std::nullopt, "backup_path a list"},
        {R"({"backup_path":false,"theme":"dark"})", false, std::nullopt, "backup_path a bool"},
        {R"({"backup_path":"/a","backup_path":"/b","theme":"dark"})", false, std::nullopt,
         "backup_path twice"},
        {R"({"theme":"dark","theme":"dark"})", false, std::nullopt, "theme twice, same value"},
        {R"({"theme":"dark","lastView":"jan","lastView":"feb"})", false, std::nullopt,
         "an ignored member twice"},
        {R"(["theme","dark"])", false, std::nullopt, "not an object"},
        {R"("dark")", false, std::nullopt, "a bare text"},
        {"null", false, std::nullopt, "JSON null"},
        {"", false, std::nullopt, "empty"},
        {"theme=dark", false, std::nullopt, "not JSON"},
        {R"({"theme":"dark"} {})", false, std::nullopt, "trailing content"},
        {R"({"theme":"dark",})", false, std::nullopt, "trailing comma"},
    };
    for (const auto& c : cases) {
        const auto record = read_settings_record(c.text);
        // ASSERT ends the test at the first row whose readability disagrees, since its folder
        // comparison would be meaningless. The `if` below skips the comparison for rows meant to
        // be refused.
        ASSERT_EQ(record.has_value(), c.readable) << c.why;
        if (record) {
            EXPECT_EQ(record->backup_path, c.backup_path) << c.why;
        }
    }
}

// Unlike backup_path and year_path, a computer_name that is a number or list leaves the record
// readable and reads as absent, so a bad name never blocks the backup. An empty name passes
// through unchanged for the caller to judge.
TEST(SettingsRecord, ComputerNameNeverStopsTheBackup) {
    const struct {
        const char* text;
        std::optional<std::string> computer_name;
        const char* why;
    } cases[] = {
        {R"({"backup_path":"/b","computer_name":"Köksdatorn"})", "Köksdatorn", "named"},
        {R"({"backup_path":"/b"})", std::nullopt, "absent"},
        {R"({"backup_path":"/b","computer_name":""})", "", "empty: the reader's to judge"},
        {R"({"backup_path":"/b","computer_name":null})", std::nullopt, "null"},
        {R"({"backup_path":"/b","computer_name":42})", std::nullopt, "a number"},
        {R"({"backup_path":"/b","computer_name":["x"]})", std::nullopt, "a list"},
    };
    for (const auto& c : cases) {
        const auto record = read_settings_record(c.text);
        // Every row here must read, and backup_path is checked as "/b" each time to show the rest
        // of the record survives a bad name.
        ASSERT_TRUE(record.has_value()) << c.why;
        EXPECT_EQ(record->backup_path, "/b") << c.why;
        EXPECT_EQ(record->computer_name, c.computer_name) << c.why;
    }
}

// The year folder is read like the backup folder: only text names one.
TEST(SettingsRecord, YearPathReadingRules) {
    const struct {
        const char* text;
        bool readable;
        std::optional<std::string> year_path;
        const char* why;
    } cases[] = {
        {R"({"backup_path":"/b","year_path":"/media/sync"})", true, "/media/sync", "named"},
        {R"({"backup_path":"/b"})", true, std::nullopt, "absent"},
        {R"({"backup_path":"/b","year_path":null})", true, std::nullopt, "null"},
        {R"({"backup_path":"/b","year_path":""})", true, "", "empty: the caller's data folder"},
        {R"({"backup_path":"/b","year_path":7})", false, std::nullopt, "a number"},
        {R"({"backup_path":"/b","year_path":{"p":"/x"}})", false, std::nullopt, "an object"},
        {R"({"year_path":"/a","year_path":"/a"})", false, std::nullopt, "twice"},
    };
    // The "twice" row has no backup_path and identical values, yet it is refused for the repeated
    // year_path alone. The empty-string row keeps "" apart from nullopt.
    for (const auto& c : cases) {
        const auto record = read_settings_record(c.text);
        ASSERT_EQ(record.has_value(), c.readable) << c.why;
        if (record) {
            EXPECT_EQ(record->year_path, c.year_path) << c.why;
        }
    }
}

}  // namespace
}  // namespace slantfors
