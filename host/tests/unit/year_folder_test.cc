/*
 * Checks that year files are read and written in the folder named by the "year_path" setting, and
 * that this setting is read afresh on every call. When the member is absent, null, empty or
 * unreadable, the data folder is used instead. The fixture makes a backup folder under elsewhere()
 * and saves settings naming it, so saves also leave a copy in its "Slantfors Backup" subfolder.
 * Tests reach storage both directly and through run_command. They check that a named folder that
 * is missing or is a plain file is never created, that no year data goes anywhere else, and that
 * the status and storage-recovery helpers report the same problem.
 */
#include "app/year_folder.hh"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/commands.hh"
#include "app/paths.hh"
#include "app/restore.hh"
#include "app/storage.hh"
#include "app/storage_recovery.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;
using nlohmann::json;

namespace slantfors {
namespace {

class YearFolderTest : public test_support::TempHomeTest {
  protected:
    void SetUp() override {
        // The base setup runs first because the fixture's own steps use elsewhere() from it.
        TempHomeTest::SetUp();
        m_backup = elsewhere() / "backup";
        fs::create_directories(m_backup);
    }
    // Settings naming the backup folder and, when given, the year folder.
    void name_year_folder(const json& year_path) const {
        json settings{{"backup_path", m_backup.string()}, {"theme", "light"}};
        // A discarded json value marks "write no year_path member", which leaves null and "" free
        // to be tested as values actually written.
        if (!year_path.is_discarded()) settings["year_path"] = year_path;
        // Being inside a helper, a failing ASSERT ends only this helper, so the calling test goes
        // on with whatever settings were last saved.
        ASSERT_TRUE(save_settings(settings.dump()).ok());
    }
    // Names of the year's shape, whatever else a folder holds.
    static std::vector<std::string> year_files_in(const fs::path& folder) {
        std::vector<std::string> names = names_in(folder);
        // Only names starting with "slantfors-" are kept, so the settings file or other stray
        // files never make a folder count as holding years.
        std::erase_if(names,
                      [](const std::string& name) { return !name.starts_with("slantfors-"); });
        return names;
    }
    // Saves put their backup copies in this subfolder inside backup_path, not in backup_path
    // itself.
    fs::path backup_folder_made() const { return m_backup / "Slantfors Backup"; }
    fs::path backup_copy(std::uint32_t year) const {
        return backup_folder_made() / year_file_name(year);
    }

  private:
    fs::path m_backup;
};

TEST_F(YearFolderTest, YearFilesGoWhereTheSettingsSayReadAfresh) {
    const fs::path share = elsewhere() / "share";
    fs::create_directories(share);
    // Each case overwrites the whole settings file and asks year_dir again, which shows the
    // setting takes effect at once, with no cached folder.
    const struct {
        json year_path;
        fs::path expected;
        const char* why;
    } cases[] = {
        {json(json::value_t::discarded), expected_data_folder(), "none named"},
        {nullptr, expected_data_folder(), "null"},
        {"", expected_data_folder(), "empty"},
        {share.string(), share, "a folder of its own"},
        {expected_data_folder().string(), expected_data_folder(), "the data folder by name"},
    };
    for (const auto& c : cases) {
        name_year_folder(c.year_path);
        const auto folder = year_dir();
        ASSERT_TRUE(folder.ok()) << c.why << ": " << folder.error();
        EXPECT_EQ(folder.value(), c.expected) << c.why;
    }
}

// The settings file is written raw with a year_path of the wrong type. year_dir must still succeed
// and fall back to the data folder, rather than fail.
TEST_F(YearFolderTest, UnreadableSettingsKeepTheYearsInTheDataFolder) {
    fs::create_directories(expected_data_folder());
    fs::create_directories(expected_config_folder());
    write_bytes(expected_settings_file(), R"({"year_path":5})");
    EXPECT_EQ(year_dir().value(), expected_data_folder());
}

// The years are read and written in the named folder; the settings stay behind.
TEST_F(YearFolderTest, LoadsAndSavesUseTheNamedFolderOnly) {
    const fs::path share = elsewhere() / "share";
    fs::create_directories(share);
    name_year_folder(share.string());
    ASSERT_TRUE(save_data(2026, R"({"year":2026})").ok());
    EXPECT_EQ(read_bytes(share / "slantfors-2026.json"), R"({"year":2026})");
    // No year file may appear in the data folder when another folder is named.
    EXPECT_TRUE(year_files_in(expected_data_folder()).empty());
    EXPECT_TRUE(fs::exists(expected_settings_file()));
    // Exactly one entry in the share: no temporary file or settings file is left beside the year
    // file.
    EXPECT_EQ(names_in(share), std::vector<std::string>{"slantfors-2026.json"});
    EXPECT_EQ(load_data(2026).value(), R"({"year":2026})");
    EXPECT_EQ(read_bytes(backup_copy(2026)), R"({"year":2026})") << "the backup copy still comes";
}

// An unmounted drive or a share not there: nothing is made, nothing is saved
// anywhere else, and every year command says why.
TEST_F(YearFolderTest, MissingNamedFolderIsNeverMadeAndEveryYearCommandFails) {
    // The missing folder sits under a parent that does not exist either, so the check after the
    // loop can show that not even the parent was made.
    const fs::path gone = elsewhere() / "mnt" / "sync";
    // A plain file standing where a folder is named is the second kind of failure, with its own
    // error text.
    const fs::path file = elsewhere() / "a-file";
    write_bytes(file, "not a folder");
    const struct {
        fs::path named;
        std::string error;
    } cases[] = {
        {gone, "årsmappen " + gone.string() + " finns inte"},
        {file, "årsmappen " + file.string() + " är ingen mapp"},
    };
    // A real backup holding a 2026 file exists, so restore_from_backup can fail only because of
    // the year folder and not for want of a source.
    fs::create_directories(elsewhere() / "old" / "Slantfors Backup");
    write_bytes(elsewhere() / "old" / "Slantfors Backup" / "slantfors-2026.json", "{}");
    for (const auto& c : cases) {
        name_year_folder(c.named.string());
        const json year{{"year", 2026}};
        const struct {
            const char* command;
            json args;
        } commands[] = {
            {"load_data", year},
            {"save_data", {{"year", 2026}, {"data", "{}"}}},
            {"set_aside_year_file", year},
            {"restore_from_backup", {{"backupPath", (elsewhere() / "old").string()}}},
        };
        // Every one of the four year commands must fail with exactly the text that
        // year_folder_status gives as its problem.
        for (const auto& command : commands) {
            const CommandOutcome outcome = run_command(command.command, command.args);
            EXPECT_FALSE(outcome.ok) << command.command;
            EXPECT_EQ(outcome.error, c.error) << command.command;
        }
        // The status reports the folder exactly as written in the settings, marks it as named, and
        // repeats the same error.
        const YearFolderStatus status = year_folder_status();
        EXPECT_EQ(status.folder, c.named.string());
        EXPECT_TRUE(status.named);
        EXPECT_EQ(status.problem, c.error);
    }
    EXPECT_FALSE(fs::exists(elsewhere() / "mnt"));
    EXPECT_TRUE(year_files_in(expected_data_folder()).empty());
    EXPECT_FALSE(fs::exists(backup_copy(2026))) << "no backup copy of a save that failed";
    // After all the failed commands the backup subfolder holds only settings.json, so neither a
    // year copy nor anything from the failed restore reached it.
    EXPECT_EQ(names_in(backup_folder_made()), std::vector<std::string>{"settings.json"})
        << "no kept copy of the backup either";
}

// The page's save waits for the drive to come back rather than for more room.
TEST_F(YearFolderTest, FailedSaveIntoMissingFolderMayWorkOnceItIsThere) {
    const fs::path gone = elsewhere() / "sync";
    name_year_folder(gone.string());
    const CommandOutcome failed = run_command("save_data", {{"year", 2026}, {"data", "{}"}});
    ASSERT_FALSE(failed.ok);
    // The recovery names the missing folder, and may_work looks at the disk on each call: false
    // before the folder exists, true once it is created.
    const auto recovery = storage_recovery_after("save_data", failed);
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->folder, gone);
    EXPECT_FALSE(recovery->may_work());
    fs::create_directories(gone);
    EXPECT_TRUE(recovery->may_work());
}

TEST_F(YearFolderTest, StatusNamesTheDataFolderWhenNoneIsNamed) {
    // A null year_path counts as none named, so the answer has named false and a null problem.
    name_year_folder(nullptr);
    const CommandOutcome answer = run_command("year_folder_status", json::object());
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, json({{"folder", expected_data_folder().string()},
                                  {"named", false},
                                  {"problem", nullptr}}));
}

TEST_F(YearFolderTest, RestoreFromBackupLandsInTheYearFolder) {
    const fs::path share = elsewhere() / "share";
    fs::create_directories(share);
    fs::create_directories(elsewhere() / "old" / "Slantfors Backup");
    write_bytes(elsewhere() / "old" / "Slantfors Backup" / "slantfors-2025.json", "{\"y\":1}");
    name_year_folder(share.string());
    // The path given is the parent of "Slantfors Backup". The 2025 file inside it is copied into
    // the named share and nowhere near the data folder.
    const auto restored = restore_from_backup((elsewhere() / "old").string());
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(read_bytes(share / "slantfors-2025.json"), "{\"y\":1}");
    EXPECT_FALSE(fs::exists(expected_data_folder() / "slantfors-2025.json"));
}

}  // namespace
}  // namespace slantfors
