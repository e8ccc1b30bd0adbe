/*
 * Tests the per-year history of dated backup copies. It covers the copy name and its parsers,
 * record_history's spacing and thinning, listing, loading and restoring versions through the
 * settings' backup folder, settling kept copies of damaged years, and backup_status. HistoryTest
 * creates the backup folder under elsewhere(). name_backup_folder must run before the save, list
 * and restore calls that find the backup through the settings.
 */
#include "app/history.hh"

#include <gtest/gtest.h>

#include "app/backup_status.hh"
#include "app/kept_copies.hh"
#include "app/restore.hh"
#include "app/storage.hh"
#include "app/year_versions.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr UnixSeconds kMinute = 60;
// 2026-12-16 11:52:29 UTC
constexpr UnixSeconds kNow = 1797421949;

class HistoryTest : public test_support::TempHomeTest {
  protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_backup = elsewhere() / "Slantfors Backup";
        fs::create_directories(m_backup);
    }
    const fs::path& backup() const { return m_backup; }
    // The year's history folder inside the backup folder, as history_folder builds it.
    fs::path copies_of(std::uint32_t year) const { return history_folder(m_backup, year); }
    void name_backup_folder() {
        // Points the settings at `elsewhere()`; the backup itself is the "Slantfors Backup" folder
        // made in SetUp.
        ASSERT_TRUE(save_settings(R"({"backup_path":")" + elsewhere().string() + "\"}").ok());
    }
    static std::string copy_at(UnixSeconds time) { return history_copy_name(2026, time); }

  private:
    fs::path m_backup;
};

// Only a name of exactly this form for the asked year reads back as a time. Each rejected name
// differs from a valid one in one way, among them a month out of range, a changed suffix, a digit
// more or less, and a path.
TEST(HistoryCopyName, ReadsBackOnlyItsOwnShape) {
    EXPECT_EQ(history_copy_name(2026, kNow), "slantfors-2026-20261216-115229.json");
    EXPECT_EQ(history_copy_time("slantfors-2026-20261216-115229.json", 2026), kNow);
    for (const char* other : {
             "slantfors-2025-20261216-115229.json",   // another year
             "slantfors-2026-20261216-115229.JSON",   // another suffix
             "slantfors-2026-20261316-115229.json",   // month 13
             "slantfors-2026-20261216-115229x.json",  // a character more
             "slantfors-2026-2026121-115229.json",    // a digit less
             "slantfors-2026-../../etc/passwd.json",  // a path
             "slantfors-2026.json",                   // the year file itself
         }) {
        // A name that does not read back is never treated as a copy, so text from a listing or the
        // page cannot stand for a path.
        EXPECT_EQ(history_copy_time(other, 2026), std::nullopt) << other;
    }
}

// The computer part is optional and gives an empty string when absent. When present it must be 1
// to 32 file-safe characters after a dash, with no spaces, slashes or non-ASCII bytes.
TEST(HistoryCopyName, ComputerPartIsReadWhenThere) {
    const struct {
        std::string name;
        std::optional<std::string> computer;  // nothing: not a copy's name
        const char* why;
    } cases[] = {
        {"slantfors-2026-20261216-115229.json", "", "a name from before computers were named"},
        {"slantfors-2026-20261216-115229-anna.json", "anna", "a computer"},
        {"slantfors-2026-20261216-115229-Annas-dator-2.json", "Annas-dator-2", "dashes and digits"},
        {"slantfors-2026-20261216-115229-" + std::string(32, 'x') + ".json", std::string(32, 'x'),
         "the longest name"},
        {"slantfors-2026-20261216-115229-" + std::string(33, 'x') + ".json", std::nullopt,
         "longer than any name made"},
        {"slantfors-2026-20261216-115229-.json", std::nullopt, "a dash and no name"},
        {"slantfors-2026-20261216-115229anna.json", std::nullopt, "no dash"},
        {"slantfors-2026-20261216-115229-an na.json", std::nullopt, "a space"},
        {"slantfors-2026-20261216-115229-a/../b.json", std::nullopt, "a path"},
        {"slantfors-2026-20261216-115229-\xC3\x85sa.json", std::nullopt, "not file-safe"},
        {"slantfors-2026-20261216-11522-anna.json", std::nullopt, "a digit less"},
    };
    for (const auto& c : cases) {
        const auto read = read_history_copy_name(c.name, 2026);
        ASSERT_EQ(read.has_value(), c.computer.has_value()) << c.why;
        // history_copy_time accepts exactly the names read_history_copy_name accepts.
        EXPECT_EQ(history_copy_time(c.name, 2026).has_value(), c.computer.has_value()) << c.why;
        if (!read) continue;
        EXPECT_EQ(read->time, kNow) << c.why;
        EXPECT_EQ(read->computer, *c.computer) << c.why;
        // Each accepted name is rebuilt unchanged from its time and computer, so reading and
        // naming are inverses.
        EXPECT_EQ(history_copy_name(2026, kNow, read->computer), c.name) << c.why;
    }
}

// A copy is added only when 10 minutes or more have passed since the last added one. At +5 it is 5
// minutes and at +19 it is 9 minutes after the +10 copy, so both are refused. The +40 save is 30
// minutes on and is added.
TEST_F(HistoryTest, OneCopyPerTenMinutesOfEditing) {
    const struct {
        UnixSeconds at;
        bool added;
    } saves[] = {{kNow, true},
                 {kNow + 5 * kMinute, false},
                 {kNow + 10 * kMinute, true},
                 {kNow + 19 * kMinute, false},
                 {kNow + 40 * kMinute, true}};
    for (const auto& save : saves) {
        const auto recorded =
            record_history(backup(), 2026, "at " + std::to_string(save.at), save.at);
        ASSERT_TRUE(recorded.ok()) << recorded.error();
        EXPECT_EQ(recorded.value(), save.added) << save.at;
    }
    EXPECT_EQ(names_in(copies_of(2026)),
              (std::vector<std::string>{copy_at(kNow), copy_at(kNow + 10 * kMinute),
                                        copy_at(kNow + 40 * kMinute)}));
    // The dated copy holds the text that was recorded.
    EXPECT_EQ(read_bytes(copies_of(2026) / copy_at(kNow)), "at " + std::to_string(kNow));
}

// A backup brought from a computer whose clock ran ahead.
TEST_F(HistoryTest, CopyFarAheadOfTheClockNeverHoldsTheHistoryUp) {
    constexpr UnixSeconds kDay = 24 * 60 * kMinute;
    fs::create_directories(copies_of(2026));
    // A copy 30 days ahead is not taken as the latest for spacing. Otherwise every save in the
    // next 30 days would be within ten minutes of nothing and refused.
    write_bytes(copies_of(2026) / copy_at(kNow + 30 * kDay), "from the future");
    for (const UnixSeconds at : {kNow, kNow + 11 * kMinute}) {
        const auto recorded = record_history(backup(), 2026, "now", at);
        ASSERT_TRUE(recorded.ok()) << recorded.error();
        EXPECT_TRUE(recorded.value()) << at;
    }
    // Thinning keeps the future copy, since a copy dated after now is kept.
    EXPECT_EQ(names_in(copies_of(2026)),
              (std::vector<std::string>{copy_at(kNow), copy_at(kNow + 11 * kMinute),
                                        copy_at(kNow + 30 * kDay)}));
}

TEST_F(HistoryTest, RecordingThinsOldCopiesAndLeavesOtherFilesAlone) {
    fs::create_directories(copies_of(2026));
    const UnixSeconds day = 24 * 60 * kMinute;
    // Two copies of one day a week ago: only the later one stays.
    write_bytes(copies_of(2026) / copy_at(kNow - 7 * day), "early");
    write_bytes(copies_of(2026) / copy_at(kNow - 7 * day + 60 * kMinute), "late");
    // notes.txt is not a copy name, so thinning leaves it; it comes first because the expected
    // order is by name.
    write_bytes(copies_of(2026) / "notes.txt", "mine");
    ASSERT_TRUE(record_history(backup(), 2026, "now", kNow).ok());
    EXPECT_EQ(names_in(copies_of(2026)),
              (std::vector<std::string>{"notes.txt", copy_at(kNow - 7 * day + 60 * kMinute),
                                        copy_at(kNow)}));
}

// With a backup named, each save adds a dated copy, which list_year_versions offers as a version.
TEST_F(HistoryTest, SavesWithABackupFillTheHistoryWhichNoRestoreTakes) {
    name_backup_folder();
    const auto saved = save_data(2026, "{\"v\":1}");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value().outcome, BackupReport::Outcome::written);
    const auto versions = list_year_versions(2026);
    ASSERT_TRUE(versions.ok());
    ASSERT_EQ(versions.value().size(), 1u);
    EXPECT_EQ(read_bytes(copies_of(2026) / versions.value()[0].name), "{\"v\":1}");

    // A whole-backup restore takes the year file, never the history.
    fs::remove(expected_data_folder() / "slantfors-2026.json");
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_TRUE(restored.ok());
    // One file restored: the year file from the backup, with the history copies not counted.
    EXPECT_EQ(restored.value(), 1u);
}

// restore_year_version writes the chosen version to the year file and the backup copy. It returns
// the name of a new history copy that holds the text it replaced.
TEST_F(HistoryTest, RestoringAVersionKeepsTheCurrentFileSoItCanBeTakenBack) {
    name_backup_folder();
    fs::create_directories(copies_of(2026));
    const std::string old_name = copy_at(kNow - 60 * kMinute);
    write_bytes(copies_of(2026) / old_name, "{\"v\":\"old\"}");
    // Gives the year a current text that the restore must not lose.
    ASSERT_TRUE(save_data(2026, "{\"v\":\"now\"}").ok());

    const auto restored = restore_year_version(2026, old_name);
    ASSERT_TRUE(restored.ok()) << restored.error();
    ASSERT_TRUE(restored.value().has_value());
    EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2026.json"), "{\"v\":\"old\"}");
    EXPECT_EQ(read_bytes(backup() / "slantfors-2026.json"), "{\"v\":\"old\"}");
    const std::string kept = *restored.value();
    EXPECT_EQ(read_bytes(copies_of(2026) / kept), "{\"v\":\"now\"}");

    // The second restore brings back what the first replaced.
    ASSERT_TRUE(restore_year_version(2026, kept).ok());
    EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2026.json"), "{\"v\":\"now\"}");
}

// Names that are paths, other files, or copy names with no file behind them are refused for both
// loading and restoring. The year file stays unchanged.
TEST_F(HistoryTest, VersionNamesFromThePageNeverBecomeOtherPaths) {
    name_backup_folder();
    write_bytes(expected_data_folder() / "slantfors-2026.json", "mine");
    for (const char* name : {"../../Slantfors Backup/slantfors-2026.json", "settings.json",
                             "slantfors-2026-20261216-115229.json" /* no such copy */}) {
        EXPECT_FALSE(load_year_version(2026, name).ok()) << name;
        EXPECT_FALSE(restore_year_version(2026, name).ok()) << name;
    }
    EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2026.json"), "mine");
}

// A version named like one but linked elsewhere would make the year the text of
// any file of the computer.
TEST_F(HistoryTest, VersionThatIsALinkIsRefused) {
    // Both a history copy name and a kept-copy name here are symbolic links to a file outside the
    // backup.
    name_backup_folder();
    write_bytes(expected_data_folder() / "slantfors-2026.json", "mine");
    write_bytes(elsewhere() / "secret", "{\"not\":\"a version\"}");
    fs::create_directories(copies_of(2026));
    fs::create_symlink(elsewhere() / "secret", copies_of(2026) / copy_at(kNow));
    fs::create_symlink(elsewhere() / "secret",
                       backup() / "slantfors-2026.json.kept-20261216T115229Z");
    for (const std::string& name :
         {copy_at(kNow), std::string("slantfors-2026.json.kept-20261216T115229Z")}) {
        EXPECT_FALSE(load_year_version(2026, name).ok()) << name;
        EXPECT_FALSE(restore_year_version(2026, name).ok()) << name;
    }
    EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2026.json"), "mine");
    // Links are left out of the listing as well as refused by name.
    EXPECT_TRUE(list_year_versions(2026).value().empty());
}

// A damaged year's kept copy is offered until the user chooses; settled, it is
// a dated version like any other.
TEST_F(HistoryTest, KeptCopiesAreVersionsUntilSettled) {
    name_backup_folder();
    const std::string kept = "slantfors-2026.json.kept-20261216T115229Z";
    write_bytes(backup() / kept, "{\"v\":\"kept\"}");
    write_bytes(backup() / "slantfors-2025.json.kept-20261216T115229Z", "another year");
    auto versions = list_year_versions(2026);
    ASSERT_TRUE(versions.ok()) << versions.error();
    ASSERT_EQ(versions.value().size(), 1u);
    EXPECT_EQ(versions.value()[0].name, kept);
    EXPECT_EQ(versions.value()[0].time, kNow);
    EXPECT_TRUE(versions.value()[0].kept);
    EXPECT_EQ(load_year_version(2026, kept).value(), "{\"v\":\"kept\"}");

    // Gives the number of kept copies moved: one, since the 2025 copy belongs to another year.
    const auto moved = settle_kept_copies(2026);
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(moved.value(), 1u);
    EXPECT_FALSE(fs::exists(backup() / kept));
    EXPECT_EQ(read_bytes(copies_of(2026) / copy_at(kNow)), "{\"v\":\"kept\"}");
    versions = list_year_versions(2026);
    ASSERT_EQ(versions.value().size(), 1u);
    EXPECT_FALSE(versions.value()[0].kept);
    EXPECT_TRUE(fs::exists(backup() / "slantfors-2025.json.kept-20261216T115229Z"));
}

// Restoring a kept copy also settles it, so the backup folder no longer holds it. The versions are
// then the settled copy and the history copy of the replaced year.
TEST_F(HistoryTest, RestoringAKeptCopySettlesIt) {
    name_backup_folder();
    const std::string kept = "slantfors-2026.json.kept-20261216T115229Z";
    write_bytes(backup() / kept, "{\"v\":\"kept\"}");
    write_bytes(expected_data_folder() / "slantfors-2026.json", "{\"v\":\"new\"}");
    ASSERT_TRUE(restore_year_version(2026, kept).ok());
    EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2026.json"), "{\"v\":\"kept\"}");
    EXPECT_FALSE(fs::exists(backup() / kept));
    EXPECT_EQ(list_year_versions(2026).value().size(), 2u) << "the kept copy and the replaced year";
}

// Without a backup folder the status gives only a problem. After saves of 5 and 3 bytes for two
// years, the history counts 2 copies and 8 bytes. A folder that is missing gives a problem naming
// its path.
TEST_F(HistoryTest, StatusTellsTimesSizesAndTheProblem) {
    BackupStatus status = backup_status();
    EXPECT_EQ(status.problem, "ingen backup-plats är vald");

    name_backup_folder();
    ASSERT_TRUE(save_data(2025, "12345").ok());
    ASSERT_TRUE(save_data(2026, "123").ok());
    status = backup_status();
    EXPECT_EQ(status.problem, std::nullopt);
    EXPECT_EQ(status.folder, backup().string());
    EXPECT_TRUE(status.last_backup.has_value());
    EXPECT_TRUE(status.last_save.has_value());
    EXPECT_EQ(status.history.copies, 2u);
    EXPECT_EQ(status.history.bytes, 8u);

    ASSERT_TRUE(save_settings(R"({"backup_path":"/no/such/stick"})").ok());
    EXPECT_EQ(backup_status().problem, "mappen /no/such/stick finns inte");
}

}  // namespace
}  // namespace slantfors
