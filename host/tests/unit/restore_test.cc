#include "app/restore.hh"

#include <dirent.h>
#include <gtest/gtest.h>

#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

class RestoreTest : public test_support::TempHomeTest {
  protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_backup = elsewhere() / "Slantfors Backup";
        fs::create_directories(m_backup);
    }
    const fs::path& backup() const { return m_backup; }
    fs::path data(const std::string& name) const { return expected_data_folder() / name; }

    // The order in which the file system lists the folder: the order a restore copies in.
    static std::vector<std::string> listing_order(const fs::path& folder) {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
        return names;
    }

  private:
    fs::path m_backup;
};

TEST(RestorableName, JudgedByPrefixAndSuffix) {
    const struct {
        std::string name;
        bool restorable;
        const char* why;
    } cases[] = {
        {"slantfors-2025.json", true, "a year file"},
        {"slantfors-0.json", true, "year 0"},
        {"slantfors-copy.json", true, "hand-made copy"},
        {"slantfors-.json", true, "prefix and suffix alone"},
        {"slantfors-\xFF\xFE.json", true, "middle not UTF-8"},
        {"settings.json", false, "the settings file"},
        {"slantfors-2025.json.unreadable-20261216T115229Z", false, "a set-aside file"},
        {".slantfors-2025.json.tmp-a1b2c3", false, "a temporary file of a save"},
        {"Slantfors-2025.json", false, "capital S"},
        {"slantfors-2025.JSON", false, "capital suffix"},
        {"slantfors-2025.json~", false, "editor backup"},
        {"slantfors.json", false, "no dash"},
        {"slantfors-", false, "no suffix"},
        {".json", false, "no prefix"},
        {"", false, "empty"},
        {"slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json", false,
         "a conflict copy of one sync engine"},
        {"slantfors-2026 (conflicted copy 2026-12-17 101500).json", false, "of another"},
        {"slantfors-2026 (Anna's conflicted copy 2026-12-17).json", false, "named for a person"},
        {"slantfors-2026_conflict-20261217-101500.json", false, "and of a third"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_restorable_name(c.name), c.restorable) << c.why;
    }
}

TEST_F(RestoreTest, CopiesTheYearFilesAndNotTheSettings) {
    for (const char* year : {"2023", "2024", "2025"}) {
        write_bytes(backup() / (std::string("slantfors-") + year + ".json"),
                    std::string("backup of ") + year);
    }
    write_bytes(backup() / "settings.json", R"({"backup_path":"/other/machine","theme":"dark"})");
    fs::create_directories(expected_data_folder());
    write_bytes(data("settings.json"), R"({"backup_path":"/here","theme":"light"})");

    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(restored.value(), 3u);
    for (const char* year : {"2023", "2024", "2025"}) {
        EXPECT_EQ(read_bytes(data(std::string("slantfors-") + year + ".json")),
                  std::string("backup of ") + year);
    }
    EXPECT_EQ(read_bytes(data("settings.json")), R"({"backup_path":"/here","theme":"light"})");
    EXPECT_EQ(names_in(expected_data_folder()),
              (std::vector<std::string>{"settings.json", "slantfors-2023.json",
                                        "slantfors-2024.json", "slantfors-2025.json"}))
        << "no temporary files left";
}

TEST_F(RestoreTest, BackupFolderNotFound) {
    write_bytes(elsewhere() / "a-file", "x");
    const struct {
        std::string backup_path;
        const char* why;
    } cases[] = {
        {backup().string(), "the backup folder itself was picked"},
        {(elsewhere() / "nowhere").string(), "nothing at the path"},
        {(elsewhere() / "a-file").string(), "a file was picked"},
        {elsewhere().string() + std::string("\0/x", 3), "NUL: the cut path would be found"},
    };
    write_bytes(backup() / "slantfors-2025.json", "would be restored");
    for (const auto& c : cases) {
        const auto restored = restore_from_backup(c.backup_path);
        ASSERT_FALSE(restored.ok()) << c.why;
        EXPECT_EQ(restored.error(), "Backup-mapp hittades inte") << c.why;
    }
    EXPECT_FALSE(fs::exists(home() / ".local")) << "nothing touched, not even the data folder";
}

TEST_F(RestoreTest, EmptyBackupRestoresNothing) {
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(restored.value(), 0u);
    EXPECT_TRUE(fs::is_directory(expected_data_folder()));
}

TEST_F(RestoreTest, OnlyOtherNamesRestoresNothing) {
    write_bytes(backup() / "settings.json", "{}");
    write_bytes(backup() / "notes.txt", "x");
    write_bytes(backup() / "slantfors-2025.json.unreadable-20250101T000000Z", "x");
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(restored.value(), 0u);
    EXPECT_TRUE(names_in(expected_data_folder()).empty());
}

TEST_F(RestoreTest, LocalOnlyYearSurvivesAndRestoredYearIsReplaced) {
    fs::create_directories(expected_data_folder());
    write_bytes(data("slantfors-2019.json"), "only here");
    write_bytes(data("slantfors-2025.json"), "local 2025, longer than the backup's");
    write_bytes(backup() / "slantfors-2025.json", "backup 2025");
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(restored.value(), 1u);
    EXPECT_EQ(read_bytes(data("slantfors-2019.json")), "only here");
    EXPECT_EQ(read_bytes(data("slantfors-2025.json")), "backup 2025");
}

TEST_F(RestoreTest, OddNameOfTheRightShapeIsRestored) {
    write_bytes(backup() / "slantfors-copy.json", "hand-made");
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(restored.value(), 1u);
    EXPECT_EQ(read_bytes(data("slantfors-copy.json")), "hand-made");
}

// A backup folder a sync engine keeps in step holds its conflict copies beside
// the year file; the year file alone comes back.
TEST_F(RestoreTest, ConflictCopiesOfASyncEngineAreLeft) {
    write_bytes(backup() / "slantfors-2026.json", "the year");
    for (const char* conflict : {"slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json",
                                 "slantfors-2026 (conflicted copy 2026-12-17 101500).json",
                                 "slantfors-2026 (Anna's conflicted copy 2026-12-17).json"}) {
        write_bytes(backup() / conflict, "the other computer's");
    }
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(restored.value(), 1u);
    EXPECT_EQ(names_in(expected_data_folder()), std::vector<std::string>{"slantfors-2026.json"});
    EXPECT_EQ(read_bytes(data("slantfors-2026.json")), "the year");
}

TEST_F(RestoreTest, CopyKeepsThePermissionBits) {
    write_bytes(backup() / "slantfors-2025.json", "x");
    fs::permissions(backup() / "slantfors-2025.json", static_cast<fs::perms>(0640));
    fs::create_directories(expected_data_folder());
    write_bytes(data("slantfors-2025.json"), "old");
    fs::permissions(data("slantfors-2025.json"), static_cast<fs::perms>(0666));
    ASSERT_TRUE(restore_from_backup(elsewhere().string()).ok());
    EXPECT_EQ(permissions_of(data("slantfors-2025.json")), 0640u);
}

TEST_F(RestoreTest, LinkInTheBackupIsCopiedAsItsFile) {
    write_bytes(elsewhere() / "real.json", "linked content");
    fs::create_symlink(elsewhere() / "real.json", backup() / "slantfors-2025.json");
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(restored.value(), 1u);
    EXPECT_FALSE(fs::is_symlink(data("slantfors-2025.json")));
    EXPECT_EQ(read_bytes(data("slantfors-2025.json")), "linked content");
}

TEST_F(RestoreTest, FolderWithARestorableNameFails) {
    fs::create_directory(backup() / "slantfors-2025.json");
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.error(),
              "the source path is neither a regular file nor a symlink to a regular file");
}

TEST_F(RestoreTest, DanglingLinkInTheBackupReportsTheOpenError) {
    fs::create_symlink(elsewhere() / "gone.json", backup() / "slantfors-2025.json");
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.error(), "No such file or directory (os error 2)");
}

// A restore that stops half-way would leave two machines' years mixed: a failure
// anywhere leaves every year file of the data folder as it was, whatever the order.
TEST_F(RestoreTest, AFailureAnywhereChangesNoYearFile) {
    fs::create_directories(expected_data_folder());
    write_bytes(data("slantfors-2021.json"), "local 2021");
    write_bytes(backup() / "slantfors-2021.json", "2021");
    write_bytes(backup() / "slantfors-2022.json", "2022");
    fs::create_directory(backup() / "slantfors-broken.json");
    write_bytes(backup() / "slantfors-2023.json", "2023");
    write_bytes(backup() / "slantfors-2024.json", "2024");

    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.error(),
              "the source path is neither a regular file nor a symlink to a regular file");
    EXPECT_EQ(read_bytes(data("slantfors-2021.json")), "local 2021");
    EXPECT_EQ(names_in(expected_data_folder()), std::vector<std::string>{"slantfors-2021.json"})
        << "no copy and no temporary file is left behind";
}

TEST_F(RestoreTest, BackupFolderThatIsAFileCannotBeListed) {
    fs::remove(backup());
    write_bytes(backup(), "not a folder");
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.error(), "Not a directory (os error 20)");
}

TEST_F(RestoreTest, UncreatableDataFolderFailsTheFirstCopy) {
    write_bytes(backup() / "slantfors-2025.json", "x");
    write_bytes(home() / ".local", "a file where the folder belongs");
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.error(), "Not a directory (os error 20)");
}

TEST_F(RestoreTest, ReadOnlyDataFolderFailsWithPermissionDenied) {
    SKIP_WHEN_ROOT();
    write_bytes(backup() / "slantfors-2025.json", "x");
    fs::create_directories(expected_data_folder());
    fs::permissions(expected_data_folder(), static_cast<fs::perms>(0555));
    const auto restored = restore_from_backup(elsewhere().string());
    fs::permissions(expected_data_folder(), static_cast<fs::perms>(0755));
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.error(), "Permission denied (os error 13)");
}

TEST_F(RestoreTest, UnlistableBackupFolderFailsWithPermissionDenied) {
    SKIP_WHEN_ROOT();
    fs::permissions(backup(), static_cast<fs::perms>(0300));
    const auto restored = restore_from_backup(elsewhere().string());
    fs::permissions(backup(), static_cast<fs::perms>(0755));
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.error(), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace slantfors
