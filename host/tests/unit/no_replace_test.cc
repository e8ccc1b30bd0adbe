/*
 * These tests cover the helpers that write without overwriting. rename_without_replacing and
 * write_new_file_atomically return ok(false) when the target name is taken and an error text when
 * the system refuses. place_under_new_name tries base, then base-1, base-2 and so on, handing each
 * candidate to a callback. It moves on when the callback returns false, returns the first error
 * unchanged, and gives up with the File exists text. Every test runs in the temporary folder that
 * TempHomeTest provides.
 */
#include "app/no_replace.hh"

#include <gtest/gtest.h>

#include "app/atomic_write.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using NoReplaceTest = test_support::TempHomeTest;

// A dangling symlink counts as taken. The refused rename must not follow it and create the file it
// points to.
TEST_F(NoReplaceTest, RenameRefusesATakenNameAndTouchesNothing) {
    write_bytes(work() / "from", "moving");
    write_bytes(work() / "taken", "staying");
    fs::create_symlink(work() / "nowhere", work() / "dangling");
    // ok with value false is a refusal, kept apart from a system error.
    for (const char* to : {"taken", "dangling"}) {
        const auto renamed = rename_without_replacing(work() / "from", work() / to);
        ASSERT_TRUE(renamed.ok()) << renamed.error();
        EXPECT_FALSE(renamed.value()) << to;
    }
    EXPECT_EQ(read_bytes(work() / "from"), "moving");
    EXPECT_EQ(read_bytes(work() / "taken"), "staying");
    EXPECT_FALSE(fs::exists(work() / "nowhere"));

    const auto renamed = rename_without_replacing(work() / "from", work() / "free");
    ASSERT_TRUE(renamed.ok());
    EXPECT_TRUE(renamed.value());
    EXPECT_EQ(read_bytes(work() / "free"), "moving");
    EXPECT_FALSE(fs::exists(work() / "from"));
}

// The error text is os_error_text's form of ENOENT.
TEST_F(NoReplaceTest, RenameOfAMissingFileFailsWithTheSystemsText) {
    const auto renamed = rename_without_replacing(work() / "none", work() / "free");
    ASSERT_FALSE(renamed.ok());
    EXPECT_EQ(renamed.error(), "No such file or directory (os error 2)");
}

// Each case gets its own numbered folder, so names from earlier cases cannot affect it. The last
// case shows that base is tried before any suffix, even when base-1 is taken.
TEST_F(NoReplaceTest, PlacesUnderTheFirstFreeName) {
    const struct {
        std::vector<std::string> taken;
        const char* expected;
    } cases[] = {
        {{}, "base"},
        {{"base"}, "base-1"},
        {{"base", "base-1", "base-2"}, "base-3"},
        {{"base-1"}, "base"},  // a gap at the front is used first
    };
    int round = 0;
    for (const auto& c : cases) {
        const fs::path folder = work() / std::to_string(++round);
        fs::create_directories(folder);
        for (const auto& name : c.taken) write_bytes(folder / name, "earlier");
        // write_new_file_atomically returns false for a taken name, which tells
        // place_under_new_name to try the next one.
        const auto placed = place_under_new_name(folder, "base", [](const fs::path& target) {
            return write_new_file_atomically(target, "new");
        });
        ASSERT_TRUE(placed.ok()) << placed.error();
        EXPECT_EQ(placed.value(), folder / c.expected);
        EXPECT_EQ(read_bytes(folder / c.expected), "new");
        for (const auto& name : c.taken) EXPECT_EQ(read_bytes(folder / name), "earlier");
        EXPECT_EQ(names_in(folder).size(), c.taken.size() + 1) << "no temporary file left";
    }
}

// Two refusals, then an error on the third try. The error comes back unchanged, and there is no
// fourth attempt.
TEST_F(NoReplaceTest, StopsAtTheFirstOtherFailure) {
    int attempts = 0;
    const auto placed = place_under_new_name(work(), "base", [&](const fs::path&) {
        ++attempts;
        return attempts < 3 ? Result<bool>::success(false) : Result<bool>::failure("disk gone");
    });
    ASSERT_FALSE(placed.ok());
    EXPECT_EQ(placed.error(), "disk gone");
    EXPECT_EQ(attempts, 3);
}

// Only "more than one try" is fixed, not how many names are tried before giving up.
TEST_F(NoReplaceTest, GivesUpWhenEveryNameIsTaken) {
    int attempts = 0;
    const auto placed = place_under_new_name(work(), "base", [&](const fs::path&) {
        ++attempts;
        return Result<bool>::success(false);
    });
    ASSERT_FALSE(placed.ok());
    EXPECT_EQ(placed.error(), "File exists (os error 17)");
    EXPECT_GT(attempts, 1);
}

// 0640 sets the new file's mode. The second call leaves out the mode, is refused because the name
// exists, and keeps the first text. The folder then holds only "new", so no temporary file
// remains.
TEST_F(NoReplaceTest, NewFileIsWrittenWholeWithTheGivenPermissions) {
    const auto written = write_new_file_atomically(work() / "new", "text", 0640);
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_TRUE(written.value());
    EXPECT_EQ(read_bytes(work() / "new"), "text");
    EXPECT_EQ(permissions_of(work() / "new"), 0640u);
    const auto again = write_new_file_atomically(work() / "new", "other");
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value());
    EXPECT_EQ(read_bytes(work() / "new"), "text");
    EXPECT_EQ(names_in(work()), std::vector<std::string>{"new"});
}

// Root could write into the locked folder anyway, so the test is skipped for root.
TEST_F(NoReplaceTest, ReadOnlyFolderRefusesANewFile) {
    SKIP_WHEN_ROOT();
    fs::permissions(work(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto written = write_new_file_atomically(work() / "new", "text");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace slantfors
