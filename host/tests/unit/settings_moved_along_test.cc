/*
 * Tests settings_moved_along, which is given a settings text plus the old and new data folder. It
 * returns the text with folder paths moved to the new folder, or nullopt to keep the text as it
 * is. Only a path equal to the old folder, with or without a trailing slash, or a path inside it,
 * is moved. Unreadable or duplicated-member records also give nullopt.
 */
#include "app/settings_moved_along.hh"

#include <gtest/gtest.h>

namespace slantfors {
namespace {

TEST(SettingsMovedAlong, OnlyFoldersInsideTheOldOneAreRenamed) {
    const std::string from = "/h/Library/Application Support/Slantfors";
    const std::string to = "/h/.local/share/slantfors";
    const struct {
        std::string text;
        std::optional<std::string> moved;  // nothing: the text moves as it is
        const char* why;
    } cases[] = {
        {R"({"year_path":"/media/sync","backup_path":"/media/usb"})", std::nullopt, "elsewhere"},
        {R"({"year_path":")" + from + R"(","theme":"dark"})",
         R"({"year_path":")" + to + R"(","theme":"dark"})", "the old folder itself"},
        {R"({"theme":"dark","year_path":")" + from + R"(/"})",
         R"({"theme":"dark","year_path":")" + to + R"("})", "with a trailing slash"},
        {R"({"backup_path":")" + from + R"(/usb","year_path":null})",
         R"({"backup_path":")" + to + R"(/usb","year_path":null})", "a folder inside it"},
        {R"({"year_path":")" + from + R"( 2"})", std::nullopt, "a folder beside it"},
        {R"({"year_path":"Library/Application Support/Slantfors"})", std::nullopt, "relative"},
        {R"({"backup_path":null,"year_path":""})", std::nullopt, "none named"},
        {R"({"year_path":")" + from + R"(","year_path":"/x"})", std::nullopt,
         "no record: left for the page"},
        {"not JSON", std::nullopt, "no JSON"},
    };
    // The case's `why` is printed on failure to identify the row. For example, from + " 2" starts
    // with the old folder's text but names a sibling folder, so it must not be moved.
    for (const auto& c : cases) {
        EXPECT_EQ(settings_moved_along(c.text, from, to), c.moved) << c.why;
    }
}

}  // namespace
}  // namespace slantfors
