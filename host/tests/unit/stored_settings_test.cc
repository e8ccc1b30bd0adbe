/*
 * Tests reading the stored settings record from the configuration folder. Each case writes or
 * removes the settings file, then checks the kind reported, the backup path of a read record and
 * the raw text that read_settings_text returns. A second test puts each special entry in the
 * file's place.
 */
#include "app/stored_settings.hh"

#include <gtest/gtest.h>

#include "app/paths.hh"
#include "special_entries.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using StoredSettingsTest = test_support::TempHomeTest;
using Kind = StoredSettings::Kind;

TEST_F(StoredSettingsTest, ReadFromTheConfigurationFolderOnly) {
    const struct {
        const char* text;  // nullptr: no settings file
        Kind kind;
        std::optional<std::string> backup_path;
        const char* why;
    } cases[] = {
        {nullptr, Kind::absent, std::nullopt, "none yet"},
        {R"({"backup_path":"/media/usb","theme":"dark"})", Kind::read, "/media/usb", "a record"},
        {"{}", Kind::read, std::nullopt, "an empty record"},
        {"not JSON", Kind::unreadable, std::nullopt, "no record"},
        {R"({"backup_path":"/a","backup_path":"/b"})", Kind::unreadable, std::nullopt,
         "a member given twice"},
        {"\xFF\xFE{}", Kind::unreadable, std::nullopt, "not UTF-8"},
    };
    // What an earlier version kept in the data folder is no longer read.
    fs::create_directories(expected_data_folder());
    // This data-folder settings file carries a backup path, so it would show in a case's result if
    // it were read.
    write_bytes(expected_data_folder() / "settings.json", R"({"backup_path":"/stale"})");
    fs::create_directories(expected_config_folder());
    for (const auto& c : cases) {
        // Each case starts with no settings file, so nothing carries over from the previous case.
        fs::remove(expected_settings_file());
        if (c.text) write_bytes(expected_settings_file(), c.text);
        const StoredSettings stored = stored_settings();
        // JSON with a member given twice is unreadable rather than read with either value.
        EXPECT_EQ(stored.kind, c.kind) << c.why;
        if (stored.kind == Kind::read) {
            EXPECT_EQ(stored.record.backup_path, c.backup_path) << c.why;
        }
        const auto text = read_settings_text();
        // Raw reading fails only on bytes that are not UTF-8. Non-JSON text and a duplicate member
        // still come back as text, and a missing file as no text.
        if (std::string_view(c.why) == "not UTF-8") {
            EXPECT_FALSE(text.ok()) << c.why;
        } else {
            ASSERT_TRUE(text.ok()) << c.why;
            EXPECT_EQ(text.value(), c.text ? std::optional<std::string>(c.text) : std::nullopt)
                << c.why;
        }
    }
}

// A FIFO or socket where the settings belong is never waited on.
TEST_F(StoredSettingsTest, AnEntryThatIsNoFileIsUnreadable) {
    fs::create_directories(expected_config_folder());
    for (const auto& entry : test_support::special_entries()) {
        fs::remove(expected_settings_file());
        // Each maker gets the settings path and a separate folder for any link target.
        entry.make(expected_settings_file(), elsewhere());
        // A link pointing nowhere is no file at all; "target text" is no record.
        const Kind expected =
            std::string_view(entry.kind) == "a dangling link" ? Kind::absent : Kind::unreadable;
        EXPECT_EQ(stored_settings().kind, expected) << entry.kind;
    }
}

}  // namespace
}  // namespace slantfors
