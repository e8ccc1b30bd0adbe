/*
 * These tests check how save_settings and save_data mirror what they write into a "Slantfors
 * Backup" folder under the settings' backup_path. Each call returns a BackupReport: written, off
 * (no path, or a null one), or failed with a reason. save_settings decides from the text it is
 * given, while save_data decides from the settings file already on disk. In every case shown,
 * failing to make the copy still lets the save succeed and the local file is still written; only a
 * failed local write makes the save fail. A folder that once held copies and then vanished is
 * reported as a missing drive, and it is only made again through recreate_backup_folder. Each case
 * runs in the temporary home that TempHomeTest provides.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/backup_location.hh"
#include "app/storage.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {

// gtest calls this to print a BackupReport in failure messages. kNames is indexed by the outcome's
// numeric value, so its order must follow the enum's order: written, off, failed. For example, a
// failed report with reason "x" prints as "failed (x)".
void PrintTo(const BackupReport& report, std::ostream* out) {
    static constexpr const char* kNames[] = {"written", "off", "failed"};
    *out << kNames[static_cast<int>(report.outcome)];
    if (!report.reason.empty()) *out << " (" << report.reason << ")";
}

namespace {

// The fixture adds only the removal of the file in the data folder that save_data checks when it
// treats a backup folder as a drive that has gone.
class MirrorTest : public test_support::TempHomeTest {
  protected:
    // Each case here starts as a newly chosen folder, never as a drive whose
    // backup folder went missing.
    void forget_backup_drive() { fs::remove(expected_data_folder() / ".backup-drive.json"); }
};

// The settings text with every "@" replaced by the chosen folder.
std::string with_folder(std::string text, const fs::path& folder) {
    // Searching again from the start after each replacement replaces every "@". For example,
    // {"backup_path":"@"} with folder /t becomes {"backup_path":"/t"}. The path is inserted
    // without JSON escaping.
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@')) {
        text.replace(at, 1, folder.string());
    }
    return text;
}

using Outcome = BackupReport::Outcome;

// Expected reports with no reason text. kUnreadable's reason is the single fixed text used for
// every settings file that cannot be understood.
const BackupReport kWritten{Outcome::written, ""};
const BackupReport kOff{Outcome::off, ""};
const BackupReport kUnreadable{Outcome::failed, "inställningarna kunde inte läsas"};

// why labels failure messages, and in the save_data test it is also the data text, so each case
// writes different content.
struct MirrorCase {
    const char* settings;
    BackupReport report;
    const char* why;
};

// Read top to bottom, the table shows that only a string backup_path mirrors, a null or absent one
// turns mirroring off, and anything else is unreadable. Unreadable cases include a non-string
// path, a duplicate of any member (theme included), a non-object, and text that is not JSON. What
// theme holds does not matter.
const MirrorCase kMirrorCases[] = {
    {R"({"backup_path":"@","theme":"dark"})", kWritten, "a readable record"},
    {R"({"theme":"light","lastView":"spar","backup_path":"@"})", kWritten, "other members ignored"},
    {R"({"backup_path":"@"})", kWritten, "no theme: only the folder matters here"},
    {R"({"backup_path":"@","theme":2})", kWritten, "theme a number"},
    {R"({"backup_path":null,"theme":"dark"})", kOff, "backup_path null"},
    {R"({"theme":"dark"})", kOff, "backup_path absent"},
    {R"({"backup_path":42,"theme":"dark"})", kUnreadable, "backup_path a number"},
    {R"({"backup_path":"@","backup_path":"@","theme":"dark"})", kUnreadable, "backup_path twice"},
    {R"({"theme":"dark","backup_path":"@","theme":"dark"})", kUnreadable, "theme twice"},
    {R"([{"backup_path":"@","theme":"dark"}])", kUnreadable, "not an object"},
    {R"(backup_path="@")", kUnreadable, "not JSON"},
};

// Here the decision comes from the settings text passed in. The local settings file always
// receives that text, even when it cannot be understood.
TEST_F(MirrorTest, SaveSettingsMirrorsByTheTextBeingSaved) {
    for (const auto& c : kMirrorCases) {
        const std::string settings = with_folder(c.settings, elsewhere());
        const fs::path copy = elsewhere() / "Slantfors Backup" / "settings.json";
        const auto saved = save_settings(settings);
        ASSERT_TRUE(saved.ok()) << c.why;
        EXPECT_EQ(saved.value(), c.report) << c.why << ": " << saved.value().reason;
        EXPECT_EQ(read_bytes(expected_settings_file()), settings) << c.why;
        // The copy must exist exactly when the report says written, and in that case it must hold
        // the same bytes.
        const bool mirrored = c.report.outcome == Outcome::written;
        EXPECT_EQ(fs::exists(copy), mirrored) << c.why;
        if (mirrored) {
            EXPECT_EQ(read_bytes(copy), settings) << c.why;
        }
        // Each case clears the backup folder and the drive record. Otherwise the next case would
        // find copies already there, or be treated as a drive whose folder went missing.
        fs::remove_all(elsewhere() / "Slantfors Backup");
        forget_backup_drive();
    }
}

// Here the settings are written straight to disk, so save_data must read them from the file rather
// than from anything save_settings left behind.
TEST_F(MirrorTest, SaveDataMirrorsByTheSettingsFileOnDisk) {
    // Both folders are created first because write_bytes does not go through save_settings or
    // save_data, which would create them.
    fs::create_directories(expected_data_folder());
    fs::create_directories(expected_config_folder());
    for (const auto& c : kMirrorCases) {
        write_bytes(expected_settings_file(), with_folder(c.settings, elsewhere()));
        const fs::path copy = elsewhere() / "Slantfors Backup" / "slantfors-2025.json";
        const auto saved = save_data(2025, c.why);
        ASSERT_TRUE(saved.ok()) << c.why;
        EXPECT_EQ(saved.value(), c.report) << c.why << ": " << saved.value().reason;
        EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2025.json"), c.why);
        const bool mirrored = c.report.outcome == Outcome::written;
        EXPECT_EQ(fs::exists(copy), mirrored) << c.why;
        if (mirrored) {
            EXPECT_EQ(read_bytes(copy), c.why);
        }
        fs::remove_all(elsewhere() / "Slantfors Backup");
        forget_backup_drive();
    }
}

// The first half puts a byte that cannot start any UTF-8 sequence into an otherwise valid file.
// The second half puts a folder where the settings file should be. Both are reported as
// unreadable, and no copy is made although backup_path names elsewhere().
TEST_F(MirrorTest, SettingsFileThatCannotBeReadAsTextReportsUnreadable) {
    fs::create_directories(expected_data_folder());
    fs::create_directories(expected_config_folder());
    const fs::path settings = expected_settings_file();
    write_bytes(settings, with_folder("{\"backup_path\":\"@\",\"x\":\"\xFF\"}", elsewhere()));
    const auto not_utf8 = save_data(2025, "a");
    ASSERT_TRUE(not_utf8.ok());
    EXPECT_EQ(not_utf8.value(), kUnreadable);

    // A directory with the same name turns a decoding failure into a read failure, and both must
    // give the same report.
    fs::remove(settings);
    fs::create_directories(settings);
    const auto a_folder = save_data(2025, "b");
    ASSERT_TRUE(a_folder.ok());
    EXPECT_EQ(a_folder.value(), kUnreadable);
    EXPECT_TRUE(names_in(elsewhere()).empty());
}

// With no settings file at all, mirroring is off. Only the data file is created, and nothing
// appears in elsewhere() or in work(), the folder a relative backup_path starts from.
TEST_F(MirrorTest, NoSettingsFileMeansNoCopy) {
    const auto saved = save_data(2025, "first save");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value(), kOff);
    EXPECT_EQ(names_in(expected_data_folder()), std::vector<std::string>{"slantfors-2025.json"});
    EXPECT_TRUE(names_in(elsewhere()).empty());
    EXPECT_TRUE(names_in(work()).empty());
}

// Copies of different years sit side by side, so saving 2025 leaves the 2024 copy in place.
// Non-ASCII bytes come through byte for byte.
TEST_F(MirrorTest, BackupCopyEqualsTheDataFileAndOtherYearsStay) {
    ASSERT_TRUE(
        save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", elsewhere())).ok());
    ASSERT_TRUE(save_data(2024, "2024 text").ok());
    ASSERT_TRUE(save_data(2025, "2025 text \xC3\xA5").ok());
    const fs::path backup = elsewhere() / "Slantfors Backup";
    EXPECT_EQ(read_bytes(backup / "slantfors-2025.json"),
              read_bytes(expected_data_folder() / "slantfors-2025.json"));
    EXPECT_EQ(read_bytes(backup / "slantfors-2024.json"), "2024 text");
    // Beside the copies, the dated history of the years.
    EXPECT_EQ(names_in(backup),
              (std::vector<std::string>{"Historik", "settings.json", "slantfors-2024.json",
                                        "slantfors-2025.json"}));
}

// Moving backup_path takes effect at once for the settings copy. The year file reaches the new
// place only with the next save_data, and the copy at the old place keeps its earlier content.
TEST_F(MirrorTest, NewBackupFolderTakesEffectWithTheSaveThatNamesIt) {
    const fs::path old_place = elsewhere() / "old";
    const fs::path new_place = elsewhere() / "new";
    fs::create_directories(old_place);
    fs::create_directories(new_place);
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

// Copies written there before, and the backup folder gone: the drive they went
// to is not this one. Only the user's own request makes the folder again.
TEST_F(MirrorTest, RemovedBackupFolderIsReportedAndMadeAgainOnlyWhenAsked) {
    // save_settings has already created "Slantfors Backup" under chosen, so removing it afterwards
    // is what the code then reads as a drive that is no longer connected.
    const fs::path chosen = elsewhere() / "usb" / "budget";
    fs::create_directories(chosen);
    ASSERT_TRUE(save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", chosen)).ok());
    fs::remove_all(chosen / "Slantfors Backup");
    const BackupReport gone{Outcome::failed, "Backupenheten är inte ansluten: " + chosen.string(),
                            true};
    // The local save still succeeds, and the folder is not made again on its own.
    const auto saved = save_data(2025, "after removal");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value(), gone);
    EXPECT_TRUE(names_in(chosen).empty());
    EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2025.json"), "after removal");

    // Only this explicit call makes the folder again. After it, mirroring goes back to written.
    ASSERT_TRUE(recreate_backup_folder().ok());
    const auto again = save_data(2025, "after the request");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), kWritten);
    EXPECT_EQ(read_bytes(chosen / "Slantfors Backup" / "slantfors-2025.json"), "after the request");
}

// An unplugged stick leaves its mount point missing (or the folder on it); making
// it again would put the copies on the internal disk, where nobody looks for them.
TEST_F(MirrorTest, MissingChosenFolderIsNeverCreated) {
    // Both a missing chosen folder and a missing folder above it give the same reason, built from
    // the chosen path. Both saves report it, and neither creates anything under elsewhere().
    const struct {
        fs::path chosen;
        const char* why;
    } cases[] = {
        {elsewhere() / "usb", "the chosen folder itself"},
        {elsewhere() / "usb" / "budget", "with a missing folder above it"},
    };
    for (const auto& c : cases) {
        const std::string settings = with_folder(R"({"backup_path":"@","theme":"dark"})", c.chosen);
        const BackupReport missing{Outcome::failed, "mappen " + c.chosen.string() + " finns inte"};
        const auto settings_saved = save_settings(settings);
        ASSERT_TRUE(settings_saved.ok()) << c.why;
        EXPECT_EQ(settings_saved.value(), missing) << c.why;
        const auto saved = save_data(2025, "kept locally");
        ASSERT_TRUE(saved.ok()) << c.why;
        EXPECT_EQ(saved.value(), missing) << c.why;
        EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2025.json"), "kept locally")
            << c.why;
        // Nothing was created at all, not even the parent folders above the chosen one.
        EXPECT_TRUE(names_in(elsewhere()).empty()) << c.why;
    }
}

// A relative backup_path is resolved from the current folder, which in this fixture is work(). An
// empty backup_path means that folder itself and, unlike an absent one, it still mirrors.
TEST_F(MirrorTest, RelativeBackupPathStartsAtTheCurrentFolder) {
    const struct {
        const char* backup_path;
        fs::path backup;
    } cases[] = {
        {"", work() / "Slantfors Backup"},
        {"sub/dir", work() / "sub" / "dir" / "Slantfors Backup"},
    };
    fs::create_directories(work() / "sub" / "dir");
    for (const auto& c : cases) {
        // Built by plain concatenation instead of with_folder, because the path here is relative
        // text rather than a path under elsewhere().
        const std::string settings =
            std::string(R"({"theme":"dark","backup_path":")") + c.backup_path + "\"}";
        ASSERT_TRUE(save_settings(settings).ok());
        // The data text is the backup_path string itself, so the "" case checks that an empty data
        // file is copied too.
        const auto saved = save_data(2025, c.backup_path);
        ASSERT_TRUE(saved.ok());
        EXPECT_EQ(saved.value(), kWritten) << c.backup_path << ": " << saved.value().reason;
        EXPECT_EQ(read_bytes(c.backup / "settings.json"), settings);
        EXPECT_EQ(read_bytes(c.backup / "slantfors-2025.json"), c.backup_path);
    }
}

// Three places where the copy cannot be written. An empty reason in a case means only that the
// report carries some OS error text, which is checked by its " (os error " part. For each place,
// both saves still succeed and write their local files.
TEST_F(MirrorTest, UnwritableBackupLocationNeverFailsTheSave) {
    write_bytes(elsewhere() / "not-a-folder", "a file");
    const struct {
        fs::path backup_path;
        std::string reason;  // empty: whatever this system says, as an OS error text
        const char* why;
    } cases[] = {
        {elsewhere() / "not-a-folder", "Not a directory (os error 20)", "backup_path names a file"},
        {elsewhere() / "not-a-folder" / "below",
         "mappen " + (elsewhere() / "not-a-folder" / "below").string() + " finns inte",
         "a chosen folder below a file cannot exist"},
        {"/proc", "", "a place nobody can write, root included"},
    };
    for (const auto& c : cases) {
        const std::string settings =
            with_folder(R"({"backup_path":"@","theme":"dark"})", c.backup_path);
        const auto settings_saved = save_settings(settings);
        const auto data_saved = save_data(2025, c.why);
        ASSERT_TRUE(settings_saved.ok()) << c.why;
        ASSERT_TRUE(data_saved.ok()) << c.why;
        // Both save_settings and save_data have to give the same kind of report for the same
        // place.
        for (const BackupReport& report : {settings_saved.value(), data_saved.value()}) {
            EXPECT_EQ(report.outcome, Outcome::failed) << c.why;
            if (!c.reason.empty()) {
                EXPECT_EQ(report.reason, c.reason) << c.why;
            } else {
                EXPECT_NE(report.reason.find(" (os error "), std::string::npos) << report.reason;
            }
        }
        EXPECT_EQ(read_bytes(expected_settings_file()), settings) << c.why;
        EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2025.json"), c.why);
    }
    // No case may overwrite the file that stands where a folder was expected.
    EXPECT_EQ(read_bytes(elsewhere() / "not-a-folder"), "a file");
}

// The backup folder's own name is taken by a file. The copy fails with the system's text, and the
// file is left as it was.
TEST_F(MirrorTest, FileInPlaceOfTheBackupFolder) {
    // "Slantfors Backup" is a file: the copy fails, the save succeeds.
    write_bytes(elsewhere() / "Slantfors Backup", "in the way");
    ASSERT_TRUE(
        save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", elsewhere())).ok());
    const auto saved = save_data(2025, "saved");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value(), (BackupReport{Outcome::failed, "Not a directory (os error 20)"}));
    EXPECT_EQ(read_bytes(elsewhere() / "Slantfors Backup"), "in the way");
    EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2025.json"), "saved");
}

// Root ignores permission bits, so the refusal can only be tested as another user. save_settings
// creates the backup folder itself, so it is the first call to report the refusal.
TEST_F(MirrorTest, ReadOnlyChosenFolderReportsTheRefusal) {
    SKIP_WHEN_ROOT();
    const fs::path chosen = elsewhere() / "locked";
    fs::create_directories(chosen);
    fs::permissions(chosen, fs::perms::owner_read | fs::perms::owner_exec);
    const auto saved = save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", chosen));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value(), (BackupReport{Outcome::failed, "Permission denied (os error 13)"}));
    EXPECT_TRUE(names_in(chosen).empty());
}

// The backup folder exists with settings.json in it before it is locked. The year copy and any
// history entry are then refused, while the local data file is still written.
TEST_F(MirrorTest, ReadOnlyBackupFolderReportsTheRefusal) {
    SKIP_WHEN_ROOT();
    const fs::path backup = elsewhere() / "Slantfors Backup";
    ASSERT_TRUE(
        save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", elsewhere())).ok());
    fs::permissions(backup, fs::perms::owner_read | fs::perms::owner_exec);
    const auto saved = save_data(2025, "local only");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value(), (BackupReport{Outcome::failed, "Permission denied (os error 13)"}));
    EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2025.json"), "local only");
    EXPECT_EQ(names_in(backup), std::vector<std::string>{"settings.json"});
}

// A directory at the data file's path makes the local write fail. The save then fails, and no copy
// appears, because mirroring follows only a successful local write.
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
    const auto saved = save_data(2025, "text");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value().outcome, Outcome::failed);
    EXPECT_TRUE(names_in(elsewhere()).empty());
    EXPECT_EQ(read_bytes(expected_settings_file()), settings);
}

// Three saves of the same year must leave only the final files in the backup folder. They include
// one dated entry under Historik/2025, with no leftover temporary file.
TEST_F(MirrorTest, BackupCopiesLeaveNoTemporaryFiles) {
    ASSERT_TRUE(
        save_settings(with_folder(R"({"backup_path":"@","theme":"dark"})", elsewhere())).ok());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(save_data(2025, std::to_string(i)).ok());
    EXPECT_EQ(names_in(elsewhere() / "Slantfors Backup"),
              (std::vector<std::string>{"Historik", "settings.json", "slantfors-2025.json"}));
    EXPECT_EQ(names_in(elsewhere() / "Slantfors Backup" / "Historik" / "2025").size(), 1u)
        << "one dated copy, no temporary file";
}

}  // namespace
}  // namespace slantfors
