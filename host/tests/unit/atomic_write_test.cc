/*
 * Tests write_file_atomically in a temporary home. A write must leave exactly the new text and no
 * temporary files. A new file gets the mode a plain create would give under the umask, a replaced
 * file keeps its mode, and an explicit mode wins over both. A symbolic link at the path stays a
 * link and its final target gets the text. Refusals carry the system error text followed by "(os
 * error N)", and a failed write leaves the old content in place.
 */
#include "app/atomic_write.hh"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using AtomicWriteTest = test_support::TempHomeTest;
using test_support::ScopedUmask;

// Lowers the file size limit so that a write runs out of room half way, the way a
// full disk would, even for root.
class ScopedFileSizeLimit {
  public:
    // Only the soft limit is lowered, and the hard limit stays, so the destructor can restore it
    // without privilege. SIGXFSZ is ignored because its default action ends the process; ignored,
    // an oversized write fails with an error instead.
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit first, then the signal handler that was in place before.
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_saved_handler);
    }

  private:
    rlimit m_saved{};
    void (*m_saved_handler)(int) = nullptr;
};

TEST_F(AtomicWriteTest, NewFileHoldsExactlyTheTextAndNothingElseIsLeft) {
    const fs::path file = work() / "slantfors-2025.json";
    ASSERT_TRUE(write_file_atomically(file, "{\"a\":1}").ok());
    EXPECT_EQ(read_bytes(file), "{\"a\":1}");
    // A single name in the folder shows the temporary file was renamed into place, not left beside
    // it.
    EXPECT_EQ(names_in(work()), std::vector<std::string>{"slantfors-2025.json"});
}

TEST_F(AtomicWriteTest, ReplacesWholeContent) {
    const fs::path file = work() / "settings.json";
    // The old text is longer, so writing in place without truncating would leave its tail after
    // "short".
    write_bytes(file, "a much longer old text that must not shine through");
    ASSERT_TRUE(write_file_atomically(file, "short").ok());
    EXPECT_EQ(read_bytes(file), "short");
    EXPECT_EQ(names_in(work()), std::vector<std::string>{"settings.json"});
}

TEST_F(AtomicWriteTest, NewFileTakesPermissionsOfAPlainCreate) {
    const struct {
        mode_t umask;
        mode_t expected;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {0, 0666}};
    for (const auto& c : cases) {
        // The umask is printed in decimal, so 022 names the file "new-18.json"; each case gets its
        // own new file.
        const fs::path file = work() / ("new-" + std::to_string(c.umask) + ".json");
        ScopedUmask mask(c.umask);
        ASSERT_TRUE(write_file_atomically(file, "x").ok());
        EXPECT_EQ(permissions_of(file), c.expected) << "umask " << std::oct << c.umask;
    }
}

TEST_F(AtomicWriteTest, ReplacementKeepsTheOldPermissions) {
    const fs::path file = work() / "slantfors-2025.json";
    write_bytes(file, "old");
    fs::permissions(file, static_cast<fs::perms>(0640));
    ScopedUmask mask(0);  // would give 0666 if the old bits were not carried over
    ASSERT_TRUE(write_file_atomically(file, "new").ok());
    EXPECT_EQ(permissions_of(file), 0640u);
    EXPECT_EQ(read_bytes(file), "new");
}

TEST_F(AtomicWriteTest, GivenPermissionsWin) {
    const fs::path file = work() / "slantfors-2025.json";
    write_bytes(file, "old");
    fs::permissions(file, static_cast<fs::perms>(0644));
    // The given 0604 replaces the old 0644 rather than being carried over.
    ASSERT_TRUE(write_file_atomically(file, "new", 0604).ok());
    EXPECT_EQ(permissions_of(file), 0604u);
}

TEST_F(AtomicWriteTest, LinkedFileKeepsItsLinkAndTargetGetsTheText) {
    const struct {
        const char* link_text;  // what the link at the file's place says
        const char* why;
    } cases[] = {
        {"../elsewhere/real.json", "relative link"},
        {"", "absolute link"},  // filled in below
        {"chain.json", "link to a link"},
    };
    const fs::path target = elsewhere() / "real.json";
    // chain.json in work() resolves to the same target, so the third case goes through two links.
    fs::create_symlink("../elsewhere/real.json", work() / "chain.json");
    for (const auto& c : cases) {
        write_bytes(target, "old");
        const fs::path file = work() / "slantfors-2025.json";
        fs::remove(file);
        // An empty link_text selects the absolute target path.
        fs::create_symlink(*c.link_text ? fs::path(c.link_text) : target, file);
        ASSERT_TRUE(write_file_atomically(file, c.why).ok()) << c.why;
        EXPECT_TRUE(fs::is_symlink(file)) << c.why;
        EXPECT_EQ(read_bytes(target), c.why);
        // Only real.json may remain beside the target, so the temporary file is made and renamed
        // in the target's folder.
        EXPECT_EQ(names_in(elsewhere()), std::vector<std::string>{"real.json"}) << c.why;
    }
}

TEST_F(AtomicWriteTest, DanglingLinkCreatesItsTarget) {
    const fs::path file = work() / "slantfors-2025.json";
    // The link points at a file that does not exist yet; the write creates it and leaves the link
    // in place.
    fs::create_symlink(elsewhere() / "real.json", file);
    ASSERT_TRUE(write_file_atomically(file, "text").ok());
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(read_bytes(elsewhere() / "real.json"), "text");
}

TEST_F(AtomicWriteTest, RefusalsCarryThePlainWritesErrorText) {
    fs::create_directory(work() / "slantfors-2025.json");
    fs::create_symlink("loop-b", work() / "loop-a");
    fs::create_symlink("loop-a", work() / "loop-b");
    write_bytes(work() / "a-file", "x");
    const struct {
        fs::path path;
        const char* error;
    } cases[] = {
        {work() / "slantfors-2025.json", "Is a directory (os error 21)"},
        {work() / "missing" / "slantfors-2025.json", "No such file or directory (os error 2)"},
        {work() / "a-file" / "slantfors-2025.json", "Not a directory (os error 20)"},
        {work() / "loop-a", "Too many levels of symbolic links (os error 40)"},
    };
    // The folder listing is taken before the loop, so any temporary file left by any refused case
    // shows up below.
    const auto before = names_in(work());
    for (const auto& c : cases) {
        const Status status = write_file_atomically(c.path, "text");
        ASSERT_FALSE(status.ok()) << c.path;
        EXPECT_EQ(status.error(), c.error) << c.path;
    }
    EXPECT_EQ(names_in(work()), before) << "a temporary file was left behind";
    EXPECT_TRUE(fs::is_directory(work() / "slantfors-2025.json"));
}

TEST_F(AtomicWriteTest, WriteThatRunsOutOfRoomLeavesTheOldFile) {
    const fs::path file = work() / "slantfors-2025.json";
    write_bytes(file, "the previous document");
    Status status = ok_status();
    {
        // A 1024-byte limit makes the 4096-byte write fail part way with error 27; the scope ends
        // before the checks, so the limit and handler are back in place.
        ScopedFileSizeLimit limit(1024);
        status = write_file_atomically(file, std::string(4096, 'x'));
    }
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "File too large (os error 27)");
    // The old text survives because only the temporary file was being written when the write
    // failed.
    EXPECT_EQ(read_bytes(file), "the previous document");
    EXPECT_EQ(names_in(work()), std::vector<std::string>{"slantfors-2025.json"});
}

TEST_F(AtomicWriteTest, ReadOnlyFolderRefusesWithPermissionDenied) {
    // Root passes permission checks, so this refusal cannot happen when running as root.
    SKIP_WHEN_ROOT();
    const fs::path file = work() / "slantfors-2025.json";
    write_bytes(file, "old");
    fs::permissions(work(), static_cast<fs::perms>(0555));
    const Status status = write_file_atomically(file, "new");
    // Write permission is given back before any ASSERT can return, so the temporary home can still
    // be cleaned up.
    fs::permissions(work(), static_cast<fs::perms>(0755));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Permission denied (os error 13)");
    EXPECT_EQ(read_bytes(file), "old");
}

TEST_F(AtomicWriteTest, ReadOnlyFileStaysRefusedAsBefore) {
    SKIP_WHEN_ROOT();
    // A rename could replace it, but a plain write was refused, and so is this.
    const fs::path file = work() / "slantfors-2025.json";
    write_bytes(file, "old");
    fs::permissions(file, static_cast<fs::perms>(0444));
    const Status status = write_file_atomically(file, "new");
    // The folder is writable here, so the refusal comes from the file's own read-only mode.
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Permission denied (os error 13)");
    EXPECT_EQ(read_bytes(file), "old");
}

}  // namespace
}  // namespace slantfors
