/*
 * Tests the open_data_folder command with a folder shower put in through set_folder_shower. The
 * test's shower records which folder it was asked to show and returns the status the case chose,
 * so both the folder asked for and how a failure comes back can be checked. The fixture empties
 * the shower in TearDown because the lambda holds references to the test's locals.
 */
#include "app/data_folder_command.hh"

#include <gtest/gtest.h>

#include <optional>

#include "app/commands.hh"
#include "app/paths.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

class DataFolderCommandTest : public test_support::TempHomeTest {
  protected:
    // Without this a shower capturing a finished test's locals by reference would stay set for
    // later tests.
    void TearDown() override {
        set_folder_shower({});
        TempHomeTest::TearDown();
    }
};

TEST_F(DataFolderCommandTest, ShowsTheDataFolderOrSaysWhyNot) {
    const struct {
        const char* why;
        std::optional<std::string> fails_with;  // nothing: the shower succeeds
        bool shower = true;
    } cases[] = {
        {"shown", std::nullopt},
        {"no application takes folders", "Failed to find default application"},
        {"no shower here", std::nullopt, false},
    };
    for (const auto& c : cases) {
        std::optional<fs::path> asked;
        if (c.shower) {
            set_folder_shower([&](const fs::path& folder) {
                asked = folder;
                // The shower's failure text is expected back unchanged as the command's error.
                return c.fails_with ? Status::failure(*c.fails_with) : ok_status();
            });
        } else {
            set_folder_shower({});
        }
        const auto outcome = run_command("open_data_folder", nlohmann::json::object());
        // With no shower the command fails with kCannotShowFoldersText and nothing was asked, so
        // the folder check is skipped.
        if (!c.shower) {
            EXPECT_FALSE(outcome.ok) << c.why;
            EXPECT_EQ(outcome.error, kCannotShowFoldersText) << c.why;
            continue;
        }
        EXPECT_EQ(asked, expected_data_folder()) << c.why;
        EXPECT_EQ(outcome.ok, !c.fails_with) << c.why;
        if (c.fails_with) {
            EXPECT_EQ(outcome.error, *c.fails_with) << c.why;
        } else {
            EXPECT_EQ(outcome.value, nlohmann::json({{"folder", expected_data_folder().string()}}))
                << c.why;
        }
    }
}

}  // namespace
}  // namespace slantfors
