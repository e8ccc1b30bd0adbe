/*
 * Tests the removal of stale temporary files. The name test pins which names count. The folder
 * tests give each file a chosen last-change time relative to a fixed now, so age is judged without
 * waiting. Further tests cover the start-up sweep over the data, config, backup and backup history
 * folders, check that the sweep makes no backup folder, and check that the names the atomic
 * writers really create match the pattern, found by watching creations with inotify.
 */
#include "app/stale_temporaries.hh"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/atomic_write.hh"
#include "app/storage.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using StaleTemporariesTest = test_support::TempHomeTest;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::system_clock;

// Sets a file's last change, the clock the age is judged by.
void set_last_change(const fs::path& file, system_clock::time_point when) {
    // Whole seconds are enough here; the nanoseconds are set to zero.
    const auto since_epoch = std::chrono::duration_cast<seconds>(when.time_since_epoch());
    // The access and modification times both get the same instant. AT_SYMLINK_NOFOLLOW stamps a
    // link itself, not its target.
    const timespec times[2] = {{since_epoch.count(), 0}, {since_epoch.count(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

// The pattern, as traced from the cases, is a dot, a non-empty name, ".tmp-", then exactly six
// lowercase letters or digits.
TEST(StaleTemporaryName, OnlyOurExactPattern) {
    const struct {
        const char* name;
        bool ours;
    } cases[] = {
        {".slantfors-2025.json.tmp-a1b2c3", true},
        {".settings.json.tmp-zzzzzz", true},
        {".x.tmp-000000", true},
        {"...tmp-abcdef", true},  // the name "." would give this
        {"..tmp-abcdef", false},  // no name before the marker
        {".tmp-abcdef", false},
        {"slantfors-2025.json.tmp-a1b2c3", false},  // not hidden
        {".slantfors-2025.json.tmp-a1b2c", false},  // five characters
        {".slantfors-2025.json.tmp-a1b2c3d", false},
        {".slantfors-2025.json.tmp-A1B2C3", false},  // capitals are never generated
        {".slantfors-2025.json.tmp-a1b2_3", false},
        {".slantfors-2025.json.tmp-a1b2c3.json", false},
        {".slantfors-2025.json-tmp-a1b2c3", false},
        {".slantfors-2025.json.TMP-a1b2c3", false},
        {".hidden-notes.txt", false},
        {"slantfors-2025.json", false},
        {".", false},
        {"..", false},
        {"", false},
    };
    // Streaming the name makes a failing case identify itself.
    for (const auto& c : cases) {
        EXPECT_EQ(is_our_temporary_name(c.name), c.ours) << c.name;
    }
}

TEST_F(StaleTemporariesTest, RemovesOursOfTheGivenAgeAndNothingElse) {
    const system_clock::time_point now = system_clock::now();
    const struct {
        const char* name;
        minutes age;
        bool removed;
    } cases[] = {
        {".slantfors-2025.json.tmp-a1b2c3", minutes{11}, true},
        {".settings.json.tmp-q9w8e7", minutes{10}, true},
        {".slantfors-2024.json.tmp-zzzzzz", minutes{9}, false},   // another machine may be writing
        {".slantfors-2023.json.tmp-aaaaaa", minutes{-5}, false},  // dated ahead
        {".slantfors-2025.json.tmp-A1B2C3", minutes{60}, false},
        {"slantfors-2025.json", minutes{60}, false},
        {".notes.tmp-1", minutes{60}, false},
    };
    for (const auto& c : cases) {
        write_bytes(work() / c.name, "x");
        set_last_change(work() / c.name, now - c.age);
    }
    std::size_t expected = 0;
    for (const auto& c : cases) expected += c.removed ? 1 : 0;
    // The minimum age is ten minutes. Files aged 11 minutes and exactly 10 minutes are removed.
    // The 9-minute file, the one dated 5 minutes ahead and the wrong-pattern names stay, so the
    // expected count is 2.
    EXPECT_EQ(remove_stale_temporaries(work(), minutes{10}, now), expected);
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(work() / c.name), !c.removed) << c.name;
    }
}

TEST_F(StaleTemporariesTest, NoMinimumAgeTakesEveryOneOfOurs) {
    const system_clock::time_point now = system_clock::now();
    write_bytes(work() / ".slantfors-2025.json.tmp-a1b2c3", "just now");
    write_bytes(work() / ".slantfors-2024.json.tmp-b1b2c3", "dated ahead");
    set_last_change(work() / ".slantfors-2024.json.tmp-b1b2c3", now + minutes{30});
    // With a zero minimum, even the file dated 30 minutes ahead goes, so both are counted.
    EXPECT_EQ(remove_stale_temporaries(work(), system_clock::duration::zero(), now), 2u);
    EXPECT_TRUE(names_in(work()).empty());
}

TEST_F(StaleTemporariesTest, LeavesFoldersAndLinksOfThatShapeAlone) {
    // Now is set an hour ahead, so no age can protect these entries and only their kind keeps
    // them.
    const system_clock::time_point now = system_clock::now() + minutes{60};
    fs::create_directories(work() / ".a.json.tmp-folder");
    write_bytes(elsewhere() / "target", "not ours to remove");
    // Both names fit the pattern, since "folder" and "linked" are six lowercase letters.
    fs::create_symlink(elsewhere() / "target", work() / ".b.json.tmp-linked");
    EXPECT_EQ(remove_stale_temporaries(work(), system_clock::duration::zero(), now), 0u);
    EXPECT_EQ(names_in(work()),
              (std::vector<std::string>{".a.json.tmp-folder", ".b.json.tmp-linked"}));
    // Had the link been followed, its target outside the folder would have been removed.
    EXPECT_EQ(read_bytes(elsewhere() / "target"), "not ours to remove");
}

TEST_F(StaleTemporariesTest, MissingFolderRemovesNothing) {
    // A missing folder gives zero removals and is not created.
    EXPECT_EQ(remove_stale_temporaries(work() / "none", minutes{10}, system_clock::now()), 0u);
    EXPECT_FALSE(fs::exists(work() / "none"));
}

TEST_F(StaleTemporariesTest, AtStartCleansTheDataAndConfigFoldersAndOldOnesInTheBackup) {
    ASSERT_TRUE(save_settings(R"({"backup_path":")" + elsewhere().string() + "\"}").ok());
    ASSERT_TRUE(save_data(2025, "kept").ok());
    const fs::path data = expected_data_folder();
    const fs::path config = expected_config_folder();
    const fs::path backup = elsewhere() / "Slantfors Backup";
    const fs::path history = backup / "Historik" / "2025";
    const system_clock::time_point now = system_clock::now();
    // Each of the four folders gets one temporary file 30 minutes old and one just written.
    for (const fs::path& folder : {data, config, backup, history}) {
        write_bytes(folder / ".slantfors-2025.json.tmp-old111", "cut off long ago");
        set_last_change(folder / ".slantfors-2025.json.tmp-old111", now - minutes{30});
        write_bytes(folder / ".slantfors-2025.json.tmp-new222", "being written");
    }
    // The expectations show that both temporaries go in the data and config folders, the new one
    // too, while in the backup folder and its history only the 30-minute-old one goes.
    remove_stale_temporaries_at_start(now);
    // The two hidden backup files beside the year file are left by the earlier save with a backup
    // path set.
    EXPECT_EQ(names_in(data),
              (std::vector<std::string>{".backup-drive.json", ".backup-mirrored.json",
                                        "slantfors-2025.json"}));
    EXPECT_EQ(names_in(config), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(names_in(backup),
              (std::vector<std::string>{".slantfors-2025.json.tmp-new222", "Historik",
                                        "settings.json", "slantfors-2025.json"}));
    // The dated copy the save made, and the temporary file too new to be stale.
    EXPECT_EQ(names_in(history).size(), 2u);
    EXPECT_TRUE(fs::exists(history / ".slantfors-2025.json.tmp-new222"));
}

TEST_F(StaleTemporariesTest, AtStartMakesNoBackupFolder) {
    const fs::path chosen = elsewhere() / "usb";
    fs::create_directories(expected_data_folder());
    fs::create_directories(expected_config_folder());
    // The settings file is written directly instead of saved, so setup makes no backup folder. Any
    // folder that appears under elsewhere would have to come from the sweep.
    write_bytes(expected_settings_file(), R"({"backup_path":")" + chosen.string() + "\"}");
    remove_stale_temporaries_at_start(system_clock::now());
    EXPECT_TRUE(names_in(elsewhere()).empty());
}

// The names come from the atomic write; watching a real write shows the two agree.
TEST_F(StaleTemporariesTest, TheAtomicWritesTemporaryNamesAreRecognised) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Only creations in the watched folder are reported, each with the created name.
    ASSERT_GE(::inotify_add_watch(watch, work().c_str(), IN_CREATE), 0);
    for (const char* name : {"slantfors-2025.json", "settings.json", "x"}) {
        ASSERT_TRUE(write_file_atomically(work() / name, "whole").ok());
    }
    // Four writes with four expected creations means each write reports only its temporary file as
    // created.
    ASSERT_TRUE(write_new_file_atomically(work() / "slantfors-2025.json.kept-1", "whole").ok());
    std::vector<std::string> created;
    alignas(inotify_event) char buffer[8192];
    // The watch is non-blocking, so read fails once no events are left, and the loop ends.
    for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) created.emplace_back(event->name);
            // Each event is a fixed header followed by len bytes of padded name; stepping past
            // both reaches the next event.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    ASSERT_EQ(created.size(), 4u);
    for (const std::string& name : created) {
        EXPECT_TRUE(is_our_temporary_name(name)) << name;
    }
}

}  // namespace
}  // namespace slantfors
