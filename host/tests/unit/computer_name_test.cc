/*
 * Tests how a computer's name is chosen and how it is turned into a part fit for file names. Every
 * output of file_safe_computer_name must also pass is_file_safe_computer_name, so the two
 * functions are held to one rule: the first may only yield what the second accepts. The checker is
 * also tested alone: its cases accept letters, digits and dashes up to 32 and reject empty, space,
 * slash, dots, over 32 and non-ASCII bytes. The last test writes settings into a temporary home
 * and expects a non-empty text computer_name from them, else the host name.
 */
#include "app/computer_name.hh"

#include <glib.h>
#include <gtest/gtest.h>

#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

TEST(FileSafeComputerName, LettersDigitsAndDashesOnly) {
    const struct {
        std::string name;
        std::string safe;
        const char* why;
    } cases[] = {
        {"annas-laptop", "annas-laptop", "already safe"},
        {"Annas dator", "Annas-dator", "a space"},
        {"Åsas dator", "Asas-dator", "a Swedish letter loses its ring"},
        {"A\xCC\x8A"
         "sa",
         "Asa", "the ring as a mark of its own, as some file systems store it"},
        {"Öl.örn_2", "Ol-orn-2", "dot and underline"},
        {"../etc/x", "---etc-x", "a path becomes no path"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "--", "letters without a Latin form"},
        {"\xFF\xFE", "--", "bytes that are not UTF-8"},
        {"", "dator", "never empty"},
        {std::string(40, 'x'), std::string(32, 'x'), "at most 32"},
        {std::string(31, 'x') + "ß", std::string(31, 'x') + "s",
         "cut after the letter turns in two"},
    };
    // The 31 x plus one letter case gives exactly 32 characters, so the cut to 32 comes after the
    // letter is turned into its Latin form, never in the middle of it.
    for (const auto& c : cases) {
        const std::string safe = file_safe_computer_name(c.name);
        EXPECT_EQ(safe, c.safe) << c.why;
        // Checked on every result, including the fallback for an empty name and the cut-down long
        // ones.
        EXPECT_TRUE(is_file_safe_computer_name(safe)) << c.why;
    }
}

TEST(FileSafeComputerName, WhatANameIsReadBy) {
    const struct {
        std::string part;
        bool safe;
    } cases[] = {
        {"anna", true}, {"A-1", true},    {std::string(32, 'a'), true},
        {"", false},    {"an na", false}, {std::string(33, 'a'), false},
        {"a/b", false}, {"..", false},    {"\xC3\x85sa", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_file_safe_computer_name(c.part), c.safe) << c.part;
    }
}

using ComputerNameTest = test_support::TempHomeTest;

// A duplicate computer_name key makes the whole settings unreadable, so neither name wins and the
// host name is used.
TEST_F(ComputerNameTest, SettingsNameItElseTheHostName) {
    const std::string host = g_get_host_name();
    const struct {
        const char* settings;  // nullptr: no settings file
        std::string name;
        const char* why;
    } cases[] = {
        {nullptr, host, "no settings yet"},
        {R"({"backup_path":"/b","computer_name":"Köksdatorn"})", "Köksdatorn", "named"},
        {R"({"computer_name":"Köksdatorn"})", "Köksdatorn", "named without a backup"},
        {R"({"backup_path":"/b"})", host, "not named"},
        {R"({"computer_name":""})", host, "empty"},
        {R"({"computer_name":null})", host, "null"},
        {R"({"computer_name":42})", host, "not text"},
        {R"({"computer_name":"x","computer_name":"y"})", host, "named twice: unreadable"},
        {"not JSON", host, "unreadable settings"},
    };
    // Made once, before the loop, so every case can write its settings file straight away.
    fs::create_directories(expected_data_folder());
    fs::create_directories(expected_config_folder());
    for (const auto& c : cases) {
        // Removed first in every case, so a case with no settings never sees the file of the case
        // before it.
        fs::remove(expected_settings_file());
        if (c.settings) write_bytes(expected_settings_file(), c.settings);
        EXPECT_EQ(computer_name(), c.name) << c.why;
    }
}

}  // namespace
}  // namespace slantfors
