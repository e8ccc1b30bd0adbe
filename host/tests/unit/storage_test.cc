/*
 * Tests loading and saving year texts and the settings text in a temporary home. It covers that
 * bytes come back unchanged, that nothing stored reads as the text null, and that a year file must
 * hold an object. It also covers how folders, links, permissions and a missing HOME are handled.
 * Error texts are compared exactly as the storage layer gives them, each an OS message with its
 * number.
 */
#include "app/storage.hh"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/paths.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using StorageTest = test_support::TempHomeTest;

// Texts the interface may send; each must come back byte for byte.
const char* const kTexts[] = {
    R"({"year":2025,"months":{}})",
    "{\"desc\":\"Hyra \xE2\x80\x93 \xC3\x85ngby \xC3\xA4r \xC3\xB6ver\",\"amount\":8500}",
    "no trailing newline",
    "trailing newline\n",
    "crlf\r\nlines\r\n",
    "",
    "not JSON at all {",
    "  { \"pretty\" : [ 1 , 2 ] }  ",
    "\xEF\xBB\xBF{\"bom\":\"kept when sent\"}",
};

TEST_F(StorageTest, NothingStoredAnswersNullText) {
    const auto year = load_data(2025);
    ASSERT_TRUE(year.ok());
    // Missing files answer the four-letter text null, not an error.
    EXPECT_EQ(year.value(), "null");
    const auto settings = load_settings();
    ASSERT_TRUE(settings.ok());
    EXPECT_EQ(settings.value(), "null");
    // Even a load creates the data folder.
    EXPECT_TRUE(fs::is_directory(expected_data_folder())) << "first start creates the folder";
}

// A year file's text as a JSON object, which is what a year is.
std::string year_text(std::string_view note) { return R"({"note":")" + std::string(note) + "\"}"; }

TEST_F(StorageTest, YearTextRoundTripsByteForByte) {
    for (const char* text : kTexts) {
        ASSERT_TRUE(save_data(2025, text).ok()) << text;
        // The file on disk holds exactly the bytes sent, including CRLF, an empty text and a
        // leading byte order mark.
        EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2025.json"), text);
        const auto loaded = load_data(2025);
        // What is not an object is no year; those texts are the next test's.
        if (!loaded.ok()) continue;
        EXPECT_EQ(loaded.value(), text);
    }
}

// Valid JSON or not, a text that is not an object would read as "nothing
// stored", and the next save would mirror an empty year over the backup copy.
TEST_F(StorageTest, TextThatIsNoObjectIsRefusedAndLeftAlone) {
    // Scalars, an array, blank texts, plain words and an object behind a byte order mark are all
    // refused.
    const char* const cases[] = {
        "null",
        "0",
        "false",
        " \n null \n",
        "[1, 2, 3]",
        "\"a text\"",
        "",
        "  ",
        "no trailing newline",
        "\xEF\xBB\xBF{\"bom\":\"JSON.parse refuses it\"}",
    };
    fs::create_directories(expected_data_folder());
    for (const char* text : cases) {
        write_bytes(expected_data_folder() / "slantfors-2025.json", text);
        const auto loaded = load_data(2025);
        ASSERT_FALSE(loaded.ok()) << text;
        EXPECT_EQ(loaded.error(), kNotAYearText) << text;
        // A refused load leaves the file's bytes as they were.
        EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2025.json"), text);
    }
    // A text passes once its first non-blank character is a brace, even if what follows is not
    // JSON.
    for (const char* text : {"{}", " \n\t{\"year\":2025}", "{ not JSON, the page finds out"}) {
        write_bytes(expected_data_folder() / "slantfors-2025.json", text);
        EXPECT_EQ(load_data(2025).value(), text);
    }
}

TEST_F(StorageTest, SettingsTextRoundTripsByteForByte) {
    for (const char* text : kTexts) {
        ASSERT_TRUE(save_settings(text).ok()) << text;
        EXPECT_EQ(read_bytes(expected_settings_file()), text);
        const auto loaded = load_settings();
        // Unlike a year, settings load back whatever text was saved, even an empty or non-JSON
        // one.
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_EQ(loaded.value(), text);
    }
}

TEST_F(StorageTest, EachYearHasItsOwnFile) {
    const struct {
        std::uint32_t year;
        const char* name;
    } cases[] = {{0, "slantfors-0.json"},
                 {2025, "slantfors-2025.json"},
                 {4294967295u, "slantfors-4294967295.json"}};
    // The extremes of a 32-bit year, 0 and 4294967295, show the number is written in plain decimal
    // without padding.
    for (const auto& c : cases) {
        ASSERT_TRUE(save_data(c.year, year_text(c.name)).ok());
    }
    for (const auto& c : cases) {
        EXPECT_EQ(read_bytes(expected_data_folder() / c.name), year_text(c.name));
        EXPECT_EQ(load_data(c.year).value(), year_text(c.name));
    }
    // Only the three year files remain, with no temporaries beside them.
    EXPECT_EQ(names_in(expected_data_folder()),
              (std::vector<std::string>{"slantfors-0.json", "slantfors-2025.json",
                                        "slantfors-4294967295.json"}));
}

TEST_F(StorageTest, SavingOneYearLeavesOthersAlone) {
    ASSERT_TRUE(save_data(2024, year_text("last year")).ok());
    ASSERT_TRUE(save_data(2025, year_text("this year")).ok());
    ASSERT_TRUE(save_data(2025, year_text("this year, edited")).ok());
    // Two saves of 2025 leave the 2024 file untouched.
    EXPECT_EQ(load_data(2024).value(), year_text("last year"));
}

TEST_F(StorageTest, EmptySettingsFileLoadsAsEmptyText) {
    fs::create_directories(expected_data_folder());
    fs::create_directories(expected_config_folder());
    write_bytes(expected_settings_file(), "");
    const auto loaded = load_settings();
    ASSERT_TRUE(loaded.ok());
    // An empty settings file counts as text, not as nothing stored, so it loads as empty rather
    // than null.
    EXPECT_EQ(loaded.value(), "");
}

TEST_F(StorageTest, LoadRefusesTextThatIsNotUtf8) {
    fs::create_directories(expected_data_folder());
    fs::create_directories(expected_config_folder());
    write_bytes(expected_data_folder() / "slantfors-2025.json", "{\"desc\":\"\xC3\x28\"}");
    write_bytes(expected_settings_file(), "\xFF\xFE{}");
    // Both files hold bytes that are not valid UTF-8, and both loads report the same message.
    const auto year = load_data(2025);
    ASSERT_FALSE(year.ok());
    EXPECT_EQ(year.error(), "stream did not contain valid UTF-8");
    const auto settings = load_settings();
    ASSERT_FALSE(settings.ok());
    EXPECT_EQ(settings.error(), "stream did not contain valid UTF-8");
}

TEST_F(StorageTest, FolderAtTheYearFilesPlace) {
    fs::create_directories(expected_data_folder() / "slantfors-2025.json");
    const auto loaded = load_data(2025);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), "Is a directory (os error 21)");
    // Load and save alike fail on the folder, and the save leaves it in place with nothing else
    // beside it.
    const auto saved = save_data(2025, "text");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Is a directory (os error 21)");
    EXPECT_TRUE(fs::is_directory(expected_data_folder() / "slantfors-2025.json"));
    EXPECT_EQ(names_in(expected_data_folder()), std::vector<std::string>{"slantfors-2025.json"});
}

TEST_F(StorageTest, DanglingLinkCountsAsNothing) {
    fs::create_directories(expected_data_folder());
    fs::create_directories(expected_config_folder());
    // Both links point to a file that does not exist.
    fs::create_symlink(elsewhere() / "gone.json", expected_data_folder() / "slantfors-2025.json");
    fs::create_symlink(elsewhere() / "gone.json", expected_settings_file());
    // A dangling link reads as nothing stored, unlike a folder, which is an error.
    EXPECT_EQ(load_data(2025).value(), "null");
    EXPECT_EQ(load_settings().value(), "null");
}

// A link in a year folder that a sync engine shares may lead anywhere on this
// computer: a save moves the link itself aside and writes a plain file, and
// what it pointed at keeps its text.
TEST_F(StorageTest, LinkedYearFileIsReadThroughItsLinkButNeverWrittenThrough) {
    fs::create_directories(expected_data_folder());
    const fs::path link = expected_data_folder() / "slantfors-2025.json";
    write_bytes(elsewhere() / "synced.json", year_text("behind the link"));
    fs::create_symlink(elsewhere() / "synced.json", link);
    EXPECT_EQ(load_data(2025).value(), year_text("behind the link"));
    ASSERT_TRUE(save_data(2025, year_text("saved")).ok());
    // The save replaced the link with a plain file holding the new text.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(read_bytes(link), year_text("saved"));
    EXPECT_EQ(read_bytes(elsewhere() / "synced.json"), year_text("behind the link"));
    // The link itself was moved into a per-year folder under Undanlagt in the data folder and is
    // still a link.
    const fs::path set_aside = expected_data_folder() / "Undanlagt" / "2025";
    ASSERT_EQ(names_in(set_aside).size(), 1u);
    EXPECT_TRUE(fs::is_symlink(set_aside / names_in(set_aside).front()));
}

TEST_F(StorageTest, SavesLeaveNoTemporaryFiles) {
    ASSERT_TRUE(save_settings(R"({"theme":"dark"})").ok());
    // Five saves in a row, each of a text that is no object, pass because saving does not check
    // the shape.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(save_data(2025, std::to_string(i)).ok());
    EXPECT_EQ(names_in(expected_data_folder()), std::vector<std::string>{"slantfors-2025.json"});
    EXPECT_EQ(names_in(expected_config_folder()), std::vector<std::string>{"settings.json"});
}

TEST_F(StorageTest, WithoutHomeTheCurrentFolderHoldsTheData) {
    ::unsetenv("HOME");
    ASSERT_TRUE(save_data(2025, year_text("relative")).ok());
    ASSERT_TRUE(save_settings(R"({"theme":"dark"})").ok());
    const fs::path folder = work() / ".local" / "share" / "slantfors";
    EXPECT_EQ(read_bytes(folder / "slantfors-2025.json"), year_text("relative"));
    EXPECT_EQ(read_bytes(work() / ".config" / "slantfors" / "settings.json"),
              R"({"theme":"dark"})");
    EXPECT_EQ(load_data(2025).value(), year_text("relative"));
    // Nothing lands under the fixture's home.
    EXPECT_FALSE(fs::exists(home() / ".local"));
    EXPECT_FALSE(fs::exists(home() / ".config"));
}

TEST_F(StorageTest, UncreatableDataFolderLoadsNothingAndRefusesSaves) {
    // Plain files stand where the .local and .config folders belong, so the folders cannot be
    // made.
    write_bytes(home() / ".local", "a file where the folder belongs");
    write_bytes(home() / ".config", "a file where the folder belongs");
    // Loads treat the blocked folders as nothing stored, while saves fail with the not-a-directory
    // error.
    EXPECT_EQ(load_data(2025).value(), "null");
    EXPECT_EQ(load_settings().value(), "null");
    const auto year = save_data(2025, "text");
    ASSERT_FALSE(year.ok());
    EXPECT_EQ(year.error(), "Not a directory (os error 20)");
    const auto settings = save_settings(R"({"theme":"dark"})");
    ASSERT_FALSE(settings.ok());
    EXPECT_EQ(settings.error(), "Not a directory (os error 20)");
}

TEST_F(StorageTest, ReadOnlyDataFolderRefusesSaves) {
    // As root, the permission bits would not stop the save.
    SKIP_WHEN_ROOT();
    ASSERT_TRUE(save_data(2025, year_text("before")).ok());
    fs::permissions(expected_data_folder(), static_cast<fs::perms>(0555));
    const auto saved = save_data(2025, year_text("after"));
    // The permissions go back before any assertion can end the test early.
    fs::permissions(expected_data_folder(), static_cast<fs::perms>(0755));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Permission denied (os error 13)");
    // The failed save left the earlier text in place.
    EXPECT_EQ(load_data(2025).value(), year_text("before"));
}

TEST_F(StorageTest, UnreadableFileReportsPermissionDenied) {
    SKIP_WHEN_ROOT();
    ASSERT_TRUE(save_data(2025, "secret").ok());
    // With no permission bits at all, the owner cannot read the file.
    fs::permissions(expected_data_folder() / "slantfors-2025.json", fs::perms::none);
    const auto loaded = load_data(2025);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace slantfors
