#include <gtest/gtest.h>

#include "app/storage.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using MirrorTest = test_support::TempHomeTest;

// The settings text with every "@" replaced by the chosen folder.
std::string with_folder(std::string text, const fs::path& folder) {
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@')) {
        text.replace(at, 1, folder.string());
    }
    return text;
}

struct MirrorCase {
    const char* settings;
    bool mirrored;
    const char* why;
};

const MirrorCase kMirrorCases[] = {
    {R"({"backup_path":"@","theme":"dark"})", true, "a readable record"},
    {R"({"theme":"light","lastView":"spar","backup_path":"@"})", true, "other members ignored"},
    {R"({"backup_path":"@"})", false, "no theme"},
    {R"({"backup_path":"@","theme":2})", false, "theme a number"},
    {R"({"backup_path":null,"theme":"dark"})", false, "backup_path null"},
    {R"({"theme":"dark"})", false, "backup_path absent"},
    {R"({"backup_path":42,"theme":"dark"})", false, "backup_path a number"},
    {R"({"backup_path":"@","backup_path":"@","theme":"dark"})", false, "backup_path twice"},
    {R"({"theme":"dark","backup_path":"@","theme":"dark"})", false, "theme twice"},
    {R"([{"backup_path":"@","theme":"dark"}])", false, "not an object"},
    {R"(backup_path="@")", false, "not JSON"},
};

TEST_F(MirrorTest, SaveSettingsMirrorsByTheTextBeingSaved) {
    for (const auto& c : kMirrorCases) {
        const std::string settings = with_folder(c.settings, elsewhere());
        const fs::path copy = elsewhere() / "Slantfors Backup" / "settings.json";
        ASSERT_TRUE(save_settings(settings).ok()) << c.why;
        EXPECT_EQ(read_bytes(expected_data_folder() / "settings.json"), settings) << c.why;
        EXPECT_EQ(fs::exists(copy), c.mirrored) << c.why;
        if (c.mirrored) {
            EXPECT_EQ(read_bytes(copy), settings) << c.why;
        }
        fs::remove_all(elsewhere() / "Slantfors Backup");
    }
}

TEST_F(MirrorTest, SaveDataMirrorsByTheSettingsFileOnDisk) {
    fs::create_directories(expected_data_folder());
    for (const auto& c : kMirrorCases) {
        write_bytes(expected_data_folder() / "settings.json", with_folder(c.settings, elsewhere()));
        const fs::path copy = elsewhere() / "Slantfors Backup" / "slantfors-2025.json";
        ASSERT_TRUE(save_data(2025, c.why).ok()) << c.why;
        EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2025.json"), c.why);
        EXPECT_EQ(fs::exists(copy), c.mirrored) << c.why;
        if (c.mirrored) {
            EXPECT_EQ(read_bytes(copy), c.why);
        }
        fs::remove_all(elsewhere() / "Slantfors Backup");
    }
}

TEST_F(MirrorTest, NoSettingsFileMeansNoCopy) {
    ASSERT_TRUE(save_data(2025, "first save").ok());
    EXPECT_EQ(names_in(expected_data_folder()), std::vector<std::string>{"slantfors-2025.json"});
    EXPECT_TRUE(names_in(elsewhere()).empty());
    EXPECT_TRUE(names_in(work()).empty());
}

TEST_F(MirrorTest, BackupCopyEqualsTheDataFileAndOtherYearsStay) {
    ASSERT_TRUE(
        save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", elsewhere())).ok());
    ASSERT_TRUE(save_data(2024, "2024 text").ok());
    ASSERT_TRUE(save_data(2025, "2025 text \xC3\xA5").ok());
    const fs::path backup = elsewhere() / "Slantfors Backup";
    EXPECT_EQ(read_bytes(backup / "slantfors-2025.json"),
              read_bytes(expected_data_folder() / "slantfors-2025.json"));
    EXPECT_EQ(read_bytes(backup / "slantfors-2024.json"), "2024 text");
    EXPECT_EQ(names_in(backup), (std::vector<std::string>{"settings.json", "slantfors-2024.json",
                                                          "slantfors-2025.json"}));
}

TEST_F(MirrorTest, NewBackupFolderTakesEffectWithTheSaveThatNamesIt) {
    const fs::path old_place = elsewhere() / "old";
    const fs::path new_place = elsewhere() / "new";
    ASSERT_TRUE(
        save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", old_place)).ok());
    ASSERT_TRUE(save_data(2025, "v1").ok());
    const std::string moved = with_folder(R"({"backup_path":"@","theme":"dark"})", new_place);
    ASSERT_TRUE(save_settings(moved).ok());
    EXPECT_EQ(read_bytes(new_place / "Slantfors Backup" / "settings.json"), moved);
    EXPECT_FALSE(fs::exists(new_place / "Slantfors Backup" / "slantfors-2025.json"));
    ASSERT_TRUE(save_data(2025, "v2").ok());
    EXPECT_EQ(read_bytes(new_place / "Slantfors Backup" / "slantfors-2025.json"), "v2");
    EXPECT_EQ(read_bytes(old_place / "Slantfors Backup" / "slantfors-2025.json"), "v1")
        << "earlier copies stay where they are";
}

TEST_F(MirrorTest, RemovedBackupFolderIsCreatedAgain) {
    const fs::path chosen = elsewhere() / "usb" / "budget";
    ASSERT_TRUE(save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", chosen)).ok());
    fs::remove_all(elsewhere() / "usb");
    ASSERT_TRUE(save_data(2025, "after removal").ok());
    EXPECT_EQ(read_bytes(chosen / "Slantfors Backup" / "slantfors-2025.json"), "after removal");
}

TEST_F(MirrorTest, RelativeBackupPathStartsAtTheCurrentFolder) {
    const struct {
        const char* backup_path;
        fs::path backup;
    } cases[] = {
        {"", work() / "Slantfors Backup"},
        {"sub/dir", work() / "sub" / "dir" / "Slantfors Backup"},
    };
    for (const auto& c : cases) {
        const std::string settings =
            std::string(R"({"theme":"dark","backup_path":")") + c.backup_path + "\"}";
        ASSERT_TRUE(save_settings(settings).ok());
        ASSERT_TRUE(save_data(2025, c.backup_path).ok());
        EXPECT_EQ(read_bytes(c.backup / "settings.json"), settings);
        EXPECT_EQ(read_bytes(c.backup / "slantfors-2025.json"), c.backup_path);
    }
}

TEST_F(MirrorTest, UnwritableBackupLocationNeverFailsTheSave) {
    write_bytes(elsewhere() / "not-a-folder", "a file");
    const struct {
        fs::path backup_path;
        const char* why;
    } cases[] = {
        {elsewhere() / "not-a-folder", "backup_path names a file"},
        {elsewhere() / "not-a-folder" / "below", "backup folder cannot be created"},
        {"/proc/slantfors-cannot-exist", "a place nobody can write, root included"},
    };
    for (const auto& c : cases) {
        const std::string settings =
            with_folder(R"({"backup_path":"@","theme":"dark"})", c.backup_path);
        ASSERT_TRUE(save_settings(settings).ok()) << c.why;
        ASSERT_TRUE(save_data(2025, c.why).ok()) << c.why;
        EXPECT_EQ(read_bytes(expected_data_folder() / "settings.json"), settings) << c.why;
        EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2025.json"), c.why);
    }
    EXPECT_EQ(read_bytes(elsewhere() / "not-a-folder"), "a file");
}

TEST_F(MirrorTest, FileInPlaceOfTheBackupFolder) {
    // "Slantfors Backup" is a file: the copy fails silently, the save succeeds.
    write_bytes(elsewhere() / "Slantfors Backup", "in the way");
    ASSERT_TRUE(
        save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", elsewhere())).ok());
    ASSERT_TRUE(save_data(2025, "saved").ok());
    EXPECT_EQ(read_bytes(elsewhere() / "Slantfors Backup"), "in the way");
    EXPECT_EQ(load_data(2025).value(), "saved");
}

TEST_F(MirrorTest, FailedDataWriteTouchesNoBackup) {
    ASSERT_TRUE(
        save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", elsewhere())).ok());
    fs::create_directories(expected_data_folder() / "slantfors-2025.json");
    ASSERT_FALSE(save_data(2025, "lost").ok());
    EXPECT_FALSE(fs::exists(elsewhere() / "Slantfors Backup" / "slantfors-2025.json"));
}

TEST_F(MirrorTest, NulInBackupPathMirrorsNowhere) {
    // Cut at the NUL the path would name elsewhere()/"cut", a folder never chosen.
    const std::string settings =
        with_folder(R"({"backup_path":"@\u0000rest","theme":"dark"})", elsewhere() / "cut");
    ASSERT_TRUE(save_settings(settings).ok());
    ASSERT_TRUE(save_data(2025, "text").ok());
    EXPECT_TRUE(names_in(elsewhere()).empty());
    EXPECT_EQ(read_bytes(expected_data_folder() / "settings.json"), settings);
}

TEST_F(MirrorTest, BackupCopiesLeaveNoTemporaryFiles) {
    ASSERT_TRUE(
        save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", elsewhere())).ok());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(save_data(2025, std::to_string(i)).ok());
    EXPECT_EQ(names_in(elsewhere() / "Slantfors Backup"),
              (std::vector<std::string>{"settings.json", "slantfors-2025.json"}));
}

}  // namespace
}  // namespace slantfors
