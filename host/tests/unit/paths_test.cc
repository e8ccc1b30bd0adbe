#include "app/paths.hh"

#include <gtest/gtest.h>

#include <cstdlib>

#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using PathsTest = test_support::TempHomeTest;

TEST(YearFileName, PlainDecimal) {
    const struct {
        std::uint32_t year;
        const char* name;
    } cases[] = {
        {0, "slantfors-0.json"},
        {7, "slantfors-7.json"},
        {2025, "slantfors-2025.json"},
        {4294967295u, "slantfors-4294967295.json"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(year_file_name(c.year), c.name);
    }
}

TEST(BackupFolder, JoinedWithItsFolderName) {
    const struct {
        std::string backup_path;
        const char* folder;
    } cases[] = {
        {"/media/usb", "/media/usb/Slantfors Backup"},
        {"/media/usb/", "/media/usb/Slantfors Backup"},
        {"relative/dir", "relative/dir/Slantfors Backup"},
        {"", "Slantfors Backup"},  // empty: the current folder
        {"/Volumes/Min disk", "/Volumes/Min disk/Slantfors Backup"},
    };
    for (const auto& c : cases) {
        const auto folder = backup_folder(c.backup_path);
        ASSERT_TRUE(folder.has_value()) << c.backup_path;
        EXPECT_EQ(folder->string(), c.folder);
    }
}

TEST(BackupFolder, NulCharacterNamesNoFolder) {
    // The system would read "/media/usb" and write somewhere the user never chose.
    EXPECT_FALSE(backup_folder(std::string("/media/usb\0/elsewhere", 21)).has_value());
}

TEST_F(PathsTest, DataFolderBelowHomeIsCreated) {
    ASSERT_FALSE(fs::exists(expected_data_folder()));
    EXPECT_EQ(data_dir(), expected_data_folder());
    EXPECT_TRUE(fs::is_directory(expected_data_folder()));
}

TEST_F(PathsTest, DataFolderComesBackAfterRemoval) {
    data_dir();
    fs::remove_all(home() / "Library");
    data_dir();
    EXPECT_TRUE(fs::is_directory(expected_data_folder()));
}

TEST_F(PathsTest, WithoutUsableHomeTheCurrentFolderServes) {
    const struct {
        std::optional<std::string> home;
        const char* folder;
        const char* why;
    } cases[] = {
        {std::nullopt, "./Library/Application Support/Slantfors", "HOME unset"},
        {"/nonexistent/\xFF\xFE", "./Library/Application Support/Slantfors", "HOME not UTF-8"},
        {"", "Library/Application Support/Slantfors", "empty HOME is text: relative"},
    };
    for (const auto& c : cases) {
        if (c.home) {
            ::setenv("HOME", c.home->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
        EXPECT_EQ(data_dir().string(), c.folder) << c.why;
        EXPECT_TRUE(fs::is_directory(work() / "Library" / "Application Support" / "Slantfors"))
            << c.why;
        fs::remove_all(work() / "Library");
    }
}

TEST_F(PathsTest, UncreatableDataFolderIsNoError) {
    write_bytes(home() / "Library", "a file where a folder belongs");
    EXPECT_EQ(data_dir(), expected_data_folder());
    EXPECT_FALSE(fs::exists(expected_data_folder()));
}

}  // namespace
}  // namespace slantfors
