/*
 * Checks how the host names and finds its files and folders: year file names, the backup folder,
 * the data, config and runtime folders read from HOME and the XDG variables, and the old data
 * folder used after a failed move. The fixture tests run inside a temporary home from
 * test_support::TempHomeTest, which supplies home(), elsewhere(), work() and the expected folder
 * paths. These tests change process environment variables and the stay-in-old-folder flag. Each
 * test puts them back, so later tests see the defaults.
 */
#include "app/paths.hh"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using PathsTest = test_support::TempHomeTest;

// Year names are written in plain decimal with no padding. The case 4294967295u is the largest
// std::uint32_t, so the whole year range is covered.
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

// A trailing slash on the chosen path does not double the separator. An empty path gives the bare
// folder name, which is relative.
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

// The string is built with an explicit length of 21, so the NUL and the text after it stay inside
// the std::string; a plain C literal would end at the NUL.
TEST(BackupFolder, NulCharacterNamesNoFolder) {
    // The system would read "/media/usb" and write somewhere the user never chose.
    EXPECT_FALSE(backup_folder(std::string("/media/usb\0/elsewhere", 21)).has_value());
}

// The folders are asserted absent first, so the directories checked at the end must have been
// created by the calls themselves.
TEST_F(PathsTest, FoldersBelowHomeAreCreated) {
    ASSERT_FALSE(fs::exists(expected_data_folder()));
    ASSERT_FALSE(fs::exists(expected_config_folder()));
    EXPECT_EQ(data_dir(), expected_data_folder());
    EXPECT_EQ(config_dir(), expected_config_folder());
    EXPECT_EQ(settings_file_path(), expected_settings_file());
    EXPECT_TRUE(fs::is_directory(expected_data_folder()));
    EXPECT_TRUE(fs::is_directory(expected_config_folder()));
}

// Removing .local after the first call shows that data_dir creates the folder again on each call
// and does not remember having made it once.
TEST_F(PathsTest, DataFolderComesBackAfterRemoval) {
    data_dir();
    fs::remove_all(home() / ".local");
    data_dir();
    EXPECT_TRUE(fs::is_directory(expected_data_folder()));
}

// Only an absolute path counts; anything else falls back to the default below HOME.
TEST_F(PathsTest, BaseFolderVariablesCountWhenAbsolute) {
    // The chosen folder lies under elsewhere(), so a correct result cannot be confused with the
    // default below home.
    const fs::path chosen = elsewhere() / "chosen";
    const struct {
        std::optional<std::string> value;
        bool used;
        const char* why;
    } values[] = {
        {std::nullopt, false, "unset"},
        {"", false, "empty"},
        {"relative/dir", false, "relative"},
        {"./dir", false, "relative with a dot"},
        {chosen.string(), true, "absolute"},
        {chosen.string() + "/", true, "absolute with a trailing slash"},
        {chosen.string() + "/\xFF", false, "not UTF-8"},
    };
    // Holding the function and its variable side by side runs every value case against both
    // XDG_DATA_HOME and XDG_CONFIG_HOME.
    const struct {
        const char* variable;
        fs::path (*folder)();
        fs::path fallback;
    } folders[] = {
        {"XDG_DATA_HOME", data_dir, expected_data_folder()},
        {"XDG_CONFIG_HOME", config_dir, expected_config_folder()},
    };
    for (const auto& folder : folders) {
        for (const auto& c : values) {
            if (c.value) {
                ::setenv(folder.variable, c.value->c_str(), 1);
            } else {
                ::unsetenv(folder.variable);
            }
            // When the value is used, "slantfors" is appended to it; for example the case ending
            // in "/" still gives chosen/slantfors. When it is not used, the fallback below home is
            // expected.
            const fs::path expected = c.used ? fs::path(*c.value) / "slantfors" : folder.fallback;
            EXPECT_EQ(folder.folder(), expected) << folder.variable << ": " << c.why;
            // The folder is created whichever path was chosen, the variable's or the fallback.
            EXPECT_TRUE(fs::is_directory(expected)) << folder.variable << ": " << c.why;
            ::unsetenv(folder.variable);
        }
    }
}

// runtime_dir returns an optional; an unset, empty or relative value gives nullopt.
TEST_F(PathsTest, RuntimeFolderOnlyWhenAbsoluteAndNeverMade) {
    const fs::path run = elsewhere() / "run";
    const struct {
        std::optional<std::string> value;
        std::optional<fs::path> folder;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"run/user", std::nullopt},
        {run.string(), run},
    };
    for (const auto& c : cases) {
        if (c.value) {
            ::setenv("XDG_RUNTIME_DIR", c.value->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        EXPECT_EQ(runtime_dir(), c.folder) << c.value.value_or("(unset)");
    }
    // The absolute case was only returned, never created on disk.
    EXPECT_FALSE(fs::exists(run));
}

// An unset HOME, or one that is not UTF-8, gives paths with a "./" prefix. An empty HOME is kept
// as text, so the result has no prefix but is still relative. The folders are expected under
// work(), where such relative paths resolve.
TEST_F(PathsTest, WithoutUsableHomeTheCurrentFolderServes) {
    const struct {
        std::optional<std::string> home;
        const char* data;
        const char* config;
        const char* why;
    } cases[] = {
        {std::nullopt, "./.local/share/slantfors", "./.config/slantfors", "HOME unset"},
        {"/nonexistent/\xFF\xFE", "./.local/share/slantfors", "./.config/slantfors",
         "HOME not UTF-8"},
        {"", ".local/share/slantfors", ".config/slantfors", "empty HOME is text: relative"},
    };
    for (const auto& c : cases) {
        if (c.home) {
            ::setenv("HOME", c.home->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
        EXPECT_EQ(data_dir().string(), c.data) << c.why;
        EXPECT_EQ(config_dir().string(), c.config) << c.why;
        EXPECT_TRUE(fs::is_directory(work() / ".local" / "share" / "slantfors")) << c.why;
        EXPECT_TRUE(fs::is_directory(work() / ".config" / "slantfors")) << c.why;
        // Removing both trees means the next case must create its folders again.
        fs::remove_all(work() / ".local");
        fs::remove_all(work() / ".config");
    }
}

TEST_F(PathsTest, UncreatableDataFolderIsNoError) {
    // A regular file at .local blocks creation. data_dir still returns the usual path and raises
    // no error.
    write_bytes(home() / ".local", "a file where a folder belongs");
    EXPECT_EQ(data_dir(), expected_data_folder());
    EXPECT_FALSE(fs::exists(expected_data_folder()));
}

TEST_F(PathsTest, OldFolderIsNamedButNeverMade) {
    EXPECT_EQ(old_data_dir(), old_data_folder());
    data_dir();
    config_dir();
    // Neither old_data_dir nor the later calls create anything under home()/Library.
    EXPECT_FALSE(fs::exists(home() / "Library"));
}

// After a move that could not be made, the run goes on where the files are.
TEST_F(PathsTest, StayingInTheOldFolderKeepsDataAndSettingsThere) {
    // The flag is process-wide. While it is set, data, config and settings all point at the old
    // folder, but xdg_data_dir and xdg_config_dir still report the new location.
    stay_in_old_data_dir(true);
    EXPECT_EQ(data_dir(), old_data_folder());
    EXPECT_EQ(config_dir(), old_data_folder());
    EXPECT_EQ(settings_file_path(), old_data_folder() / "settings.json");
    EXPECT_EQ(xdg_data_dir(), expected_data_folder()) << "where a later move goes";
    EXPECT_EQ(xdg_config_dir(), expected_config_folder());
    // Clearing the flag restores the default folder and keeps later tests unaffected.
    stay_in_old_data_dir(false);
    EXPECT_EQ(data_dir(), expected_data_folder());
}

}  // namespace
}  // namespace slantfors
