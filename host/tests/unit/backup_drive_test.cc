#include "app/backup_drive.hh"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <vector>

#include "app/backup_location.hh"
#include "app/backup_status.hh"
#include "app/storage.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using BackupDriveTest = test_support::TempHomeTest;
using Outcome = BackupReport::Outcome;

std::string settings_naming(const fs::path& chosen) {
    return R"({"theme":"dark","backup_path":")" + chosen.string() + "\"}";
}

TEST(BackupDrive, SameDriveIsTheSameDeviceOrTheSameFilesystemId) {
    const struct {
        DriveIdentity was;
        DriveIdentity is;
        bool same;
        const char* why;
    } cases[] = {
        {{1, 0, 7}, {1, 0, 7}, true, "nothing changed"},
        {{1, 42, 7}, {2, 42, 7}, true, "plugged in again under another device number"},
        {{1, 0, 7}, {2, 0, 7}, false, "no filesystem id to go by"},
        {{1, 42, 7}, {2, 43, 7}, false, "another volume"},
        {{1, 42, 7}, {2, 42, 8}, false, "another kind of filesystem with a clashing id"},
    };
    for (const auto& c : cases) EXPECT_EQ(is_same_drive(c.was, c.is), c.same) << c.why;
}

TEST_F(BackupDriveTest, RecordBelongsToTheFolderItWasMadeFor) {
    const DriveIdentity identity{5, 6, 7};
    record_drive("/media/usb", identity);
    EXPECT_EQ(recorded_drive("/media/usb"), identity);
    EXPECT_EQ(recorded_drive("/media/other"), std::nullopt);
    fs::create_directories(expected_data_folder());
    write_bytes(expected_data_folder() / ".backup-drive.json", "not json");
    EXPECT_EQ(recorded_drive("/media/usb"), std::nullopt);
}

// The chosen folder now lies on another filesystem than the copies went to:
// nothing is written there, and the status says why.
TEST_F(BackupDriveTest, ChosenFolderOnAnotherDriveTakesNoCopy) {
    const fs::path chosen = elsewhere() / "usb";
    fs::create_directories(chosen);
    ASSERT_TRUE(save_settings(settings_naming(chosen)).ok());
    const DriveIdentity here = *drive_identity_of(chosen);
    record_drive(chosen.string(), {here.device + 1, 0, here.type});
    fs::remove_all(chosen / "Slantfors Backup");

    const auto saved = save_data(2026, "a year");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value().outcome, Outcome::failed);
    EXPECT_EQ(saved.value().reason, "Backupenheten är inte ansluten: " + chosen.string());
    EXPECT_TRUE(saved.value().recreate);
    EXPECT_TRUE(names_in(chosen).empty());
    const BackupStatus status = backup_status();
    EXPECT_EQ(status.problem, saved.value().reason);
    EXPECT_TRUE(status.recreate);
}

// Unmounts on every way out, so that a failed check leaves no mount behind.
struct Unmounts {
    std::vector<fs::path> points;
    ~Unmounts() {
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
    }
};

// The drill itself: a mount point left behind by an unplugged drive.
TEST_F(BackupDriveTest, UnmountedDriveGetsNoBackupFolderOnTheDiskBelow) {
    if (!running_as_root()) GTEST_SKIP() << "mounting a filesystem needs root";
    const fs::path drive = elsewhere() / "drive";  // what the drive holds
    const fs::path chosen = elsewhere() / "mnt";   // where it is mounted
    fs::create_directories(drive);
    fs::create_directories(chosen);
    // A bind mount of a folder of its own is a filesystem that comes back as it
    // was; a tmpfs would come back empty.
    Unmounts unmounts{{drive, chosen}};
    ASSERT_EQ(::mount("tmpfs", drive.c_str(), "tmpfs", 0, "size=4m"), 0);
    ASSERT_EQ(::mount(drive.c_str(), chosen.c_str(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_TRUE(save_settings(settings_naming(chosen)).ok());
    ASSERT_EQ(save_data(2026, "on the drive").value().outcome, Outcome::written);

    ASSERT_EQ(::umount(chosen.c_str()), 0);
    const auto unplugged = save_data(2026, "while unplugged");
    ASSERT_TRUE(unplugged.ok());
    EXPECT_EQ(unplugged.value().outcome, Outcome::failed);
    EXPECT_TRUE(unplugged.value().recreate);
    EXPECT_TRUE(names_in(chosen).empty()) << "nothing on the internal disk";

    ASSERT_EQ(::mount(drive.c_str(), chosen.c_str(), nullptr, MS_BIND, nullptr), 0);
    const auto back = save_data(2026, "plugged in again");
    EXPECT_EQ(back.value().outcome, Outcome::written) << back.value().reason;
    EXPECT_EQ(read_bytes(drive / "Slantfors Backup" / "slantfors-2026.json"), "plugged in again");
}

}  // namespace
}  // namespace slantfors
