#include "app/file_io.hh"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "app/paths.hh"
#include "app/restore.hh"
#include "app/storage.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// A unix socket bound at `path`; the entry stays after the descriptor closes.
void make_socket_at(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

void make_fifo_at(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

// A link to a FIFO: links are followed, and what they lead to is judged.
void make_link_to_fifo_at(const fs::path& path) {
    make_fifo_at(path.string() + ".target");
    fs::create_symlink(path.string() + ".target", path);
}

const struct {
    const char* kind;
    std::function<void(const fs::path&)> make;
} kNotFiles[] = {
    {"a FIFO", make_fifo_at},
    {"a unix socket", make_socket_at},
    {"a link to a FIFO", make_link_to_fifo_at},
};

using FileIoTest = test_support::TempHomeTest;

// Before, the open of a FIFO waited for a writer and held the app at start. A
// test that hangs here has found that again.
TEST_F(FileIoTest, WhatIsNoFileIsRefusedWithoutWaiting) {
    for (const auto& c : kNotFiles) {
        const fs::path path = work() / (std::string("entry-") + std::to_string(&c - kNotFiles));
        c.make(path);
        const auto text = read_text_file(path);
        ASSERT_FALSE(text.ok()) << c.kind;
        EXPECT_EQ(text.error(), kNotAFileText) << c.kind;
        const auto bytes = read_regular_file(path);
        ASSERT_FALSE(bytes.ok()) << c.kind;
        EXPECT_EQ(bytes.error(), kNotAFileText) << c.kind;
    }
}

TEST_F(FileIoTest, DevicesAreRefusedBeforeAnyRead) {
    // Reading /dev/zero to its end would never end.
    const auto text = read_text_file("/dev/zero");
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), kNotAFileText);
}

TEST_F(FileIoTest, FilesFoldersAndLinksReadAsBefore) {
    write_bytes(work() / "plain.json", "{\"a\":1}");
    fs::create_symlink(work() / "plain.json", work() / "link.json");
    fs::create_directory(work() / "folder");
    EXPECT_EQ(read_text_file(work() / "plain.json").value(), "{\"a\":1}");
    EXPECT_EQ(read_text_file(work() / "link.json").value(), "{\"a\":1}");
    EXPECT_EQ(read_regular_file(work() / "link.json").value().bytes, "{\"a\":1}");
    EXPECT_EQ(read_text_file(work() / "folder").error(), "Is a directory (os error 21)");
    EXPECT_EQ(read_regular_file(work() / "folder").error(), kNotRegularFileText);
    EXPECT_EQ(read_text_file(work() / "missing").error(), "No such file or directory (os error 2)");
}

// The page sets a year file aside when its load fails; so a FIFO in its place
// must fail the load, not hang it, and the same for the settings file.
TEST_F(FileIoTest, AFifoInPlaceOfTheYearOrSettingsFileFailsTheLoad) {
    fs::create_directories(expected_data_folder());
    fs::create_directories(expected_config_folder());
    for (const auto& c : kNotFiles) {
        const fs::path year = expected_data_folder() / year_file_name(2026);
        const fs::path settings = expected_settings_file();
        c.make(year);
        c.make(settings);
        const auto loaded = load_data(2026);
        ASSERT_FALSE(loaded.ok()) << c.kind;
        EXPECT_EQ(loaded.error(), kNotAFileText) << c.kind;
        const auto loaded_settings = load_settings();
        ASSERT_FALSE(loaded_settings.ok()) << c.kind;
        EXPECT_EQ(loaded_settings.error(), kNotAFileText) << c.kind;
        for (const fs::path& entry : {year, settings}) {
            fs::remove(entry);
            fs::remove(entry.string() + ".target");
        }
    }
}

TEST_F(FileIoTest, ARestoreOfABackupHoldingAFifoChangesNothing) {
    const fs::path backup = elsewhere() / "Slantfors Backup";
    fs::create_directories(backup);
    write_bytes(backup / "slantfors-2025.json", "{}");
    make_fifo_at(backup / "slantfors-2026.json");
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.error(), kNotAFileText);
    EXPECT_FALSE(fs::exists(expected_data_folder() / "slantfors-2025.json"));
}

}  // namespace
}  // namespace slantfors
