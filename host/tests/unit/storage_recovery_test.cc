/*
 * Tests when a storage command's outcome yields a recovery to watch, and when that recovery
 * reports it may work again. save runs the save_data command the way the interface would, so the
 * outcome carries the backup status. One case waits for a backup folder to appear, and the other
 * fills a tiny mounted tmpfs and then frees it.
 */
#include "app/storage_recovery.hh"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <string>

#include "app/storage.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using StorageRecoveryTest = test_support::TempHomeTest;

CommandOutcome save(std::uint32_t year, const std::string& text) {
    return run_command("save_data", {{"year", year}, {"data", text}});
}

TEST_F(StorageRecoveryTest, OnlyAFailedWriteIsWatched) {
    // A failed load is no write and gets no recovery; the failed save_data and save_settings
    // outcomes do.
    EXPECT_FALSE(storage_recovery_after("load_data", CommandOutcome{false, {}, "x"}));
    EXPECT_FALSE(storage_recovery_after("save_data", save(2026, "{}")))
        << "saved, and no backup wanted";
    EXPECT_TRUE(storage_recovery_after("save_data", CommandOutcome{false, {}, "disk full"}));
    EXPECT_TRUE(storage_recovery_after("save_settings", CommandOutcome{false, {}, "disk full"}));
}

// A backup drive not plugged in: the copy may land as soon as its folder is back.
TEST_F(StorageRecoveryTest, MissingBackupFolderMayWorkOnceItIsThere) {
    const fs::path chosen = elsewhere() / "stick";
    ASSERT_TRUE(save_settings(R"({"backup_path":")" + chosen.string() + "\"}").ok());
    const CommandOutcome saved = save(2026, "{}");
    // The year itself saved, but the copy had no folder to land in, so the backup is reported as
    // failed.
    ASSERT_EQ(saved.value["backup"], "failed");
    const auto recovery = storage_recovery_after("save_data", saved);
    ASSERT_TRUE(recovery);
    EXPECT_FALSE(recovery->may_work());
    fs::create_directories(chosen);
    EXPECT_TRUE(recovery->may_work());
}

// The drill: a full disk mended by removing a file.
TEST_F(StorageRecoveryTest, FullDiskMayWorkOnceSpaceIsFreed) {
    if (!running_as_root()) GTEST_SKIP() << "mounting a filesystem needs root";
    const fs::path data = expected_data_folder();
    fs::create_directories(data);
    // A 64 KiB tmpfs over the data folder makes a full disk without touching the real one.
    ASSERT_EQ(::mount("tmpfs", data.c_str(), "tmpfs", 0, "size=64k"), 0);
    struct Unmount {
        fs::path point;
        // Detaching at scope end unmounts even when an assertion ends the test early.
        ~Unmount() { ::umount2(point.c_str(), MNT_DETACH); }
    } unmount{data};
    // 60 KiB of filler leaves under 4 KiB free, too little for a text of 16 KiB plus two bytes.
    write_bytes(data / "filler", std::string(60 * 1024, 'x'));
    const CommandOutcome failed = save(2026, std::string(16 * 1024, ' ') + "{}");
    ASSERT_FALSE(failed.ok);
    const auto recovery = storage_recovery_after("save_data", failed);
    ASSERT_TRUE(recovery);
    // The recovery watches the data folder.
    EXPECT_EQ(recovery->folder, data);
    EXPECT_FALSE(recovery->may_work());
    fs::remove(data / "filler");
    EXPECT_TRUE(recovery->may_work());
    // With the filler gone, the space is free again and a save succeeds.
    EXPECT_TRUE(save(2026, "{}").ok);
}

}  // namespace
}  // namespace slantfors
