// Settled conflict copies in the backup history, thinned like the dated copies.
#include "app/settled_copies.hh"

#include <gtest/gtest.h>

#include "app/conflict_copies.hh"
#include "app/history.hh"
#include "app/paths.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using SettledCopiesTest = test_support::TempHomeTest;

constexpr UnixSeconds kDay = 24 * 60 * 60;

// "slantfors-2026.sync-conflict-<stamp>-ABCDEFG.json" for a time
std::string syncthing_copy(UnixSeconds time, std::string_view after = "") {
    const std::string dated = history_copy_name(2026, time);  // slantfors-2026-<stamp>.json
    const std::string stamp = dated.substr(std::string("slantfors-2026-").size(), 15);
    return "slantfors-2026.sync-conflict-" + stamp + "-ABCDEFG" + std::string(after) + ".json";
}

TEST(SettledCopyNames, TheTimeIsReadFromASyncthingNameOnly) {
    const struct {
        const char* name;
        std::optional<UnixSeconds> stamp;
        bool settled;
    } cases[] = {
        {"slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json", 1797502500, true},
        // a name already taken in the history got a number
        {"slantfors-2026.sync-conflict-20261217-101500-ABCDEFG-1.json", 1797502500, true},
        {"slantfors-2026.sync-conflict-20261217-101500-ABCDEFG-12.json", 1797502500, true},
        // other engines' names carry no time of day to trust: the file's own time counts
        {"slantfors-2026 (conflicted copy 2026-12-17 101500).json", std::nullopt, true},
        {"slantfors-2026 (Anna's conflicted copy 2026-12-17)-1.json", std::nullopt, true},
        // not a conflict copy of 2026
        {"slantfors-2027.sync-conflict-20261217-101500-ABCDEFG.json", std::nullopt, false},
        {"slantfors-2026.json", std::nullopt, false},
        {"slantfors-2026-1.json", std::nullopt, false},
        {"slantfors-2026-20261216-115229.json", std::nullopt, false},
        {"slantfors-2026-20261216-115229-anna.json", std::nullopt, false},
        {"slantfors-2026.sync-conflict-20261217-101500-ABCDEFG-x.json", std::nullopt, false},
        {"slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json.kept", std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settled_copy_stamp(c.name, 2026), c.stamp) << c.name;
        EXPECT_EQ(is_settled_copy_name(c.name, 2026), c.settled) << c.name;
    }
}

TEST_F(SettledCopiesTest, CopiesAreThinnedLikeTheDatedHistory) {
    const fs::path folder = work() / "2026";
    fs::create_directories(folder);
    const UnixSeconds now = 1797421949;  // 2026-12-16 11:52:29 UTC
    std::vector<std::string> kept;
    std::vector<std::string> thinned;
    // Two computers saving at once: a copy a second, all of the last day kept.
    for (int i = 0; i < 19; ++i) kept.push_back(syncthing_copy(now - 20 + i));
    // Within 60 days the newest of each day.
    kept.push_back(syncthing_copy(now - 3 * kDay + 60));
    thinned.push_back(syncthing_copy(now - 3 * kDay));
    thinned.push_back(syncthing_copy(now - 3 * kDay, "-1"));
    // Older, the newest of each month; the name's time counts, not the file's.
    kept.push_back(syncthing_copy(now - 200 * kDay + 3600));
    thinned.push_back(syncthing_copy(now - 200 * kDay));
    for (const auto& name : kept) write_bytes(folder / name, "{}");
    for (const auto& name : thinned) write_bytes(folder / name, "{}");

    // Names without a time are judged by the file's own time.
    const std::string older = "slantfors-2026 (conflicted copy 2026-05-01 101500).json";
    const std::string newer = "slantfors-2026 (conflicted copy 2026-05-01 101500) (1).json";
    write_bytes(folder / older, "{}");
    write_bytes(folder / newer, "{}");
    const auto day = fs::file_time_type::clock::now() - std::chrono::days(30);
    fs::last_write_time(folder / older, day);
    fs::last_write_time(folder / newer, day + std::chrono::hours(1));
    kept.push_back(newer);
    thinned.push_back(older);

    // Never anything else: the dated history, another year's copy, a link or a
    // folder under a copy's name, any other file.
    const std::vector<std::string> others = {
        history_copy_name(2026, now - 300 * kDay), history_copy_name(2026, now - 300 * kDay + 1),
        "slantfors-2027.sync-conflict-20200101-101500-ABCDEFG.json",
        "slantfors-2027.sync-conflict-20200101-101501-ABCDEFG.json", "notes.txt"};
    for (const auto& name : others) write_bytes(folder / name, "{}");
    fs::create_symlink(elsewhere() / "x", folder / syncthing_copy(now - 200 * kDay - 60));
    fs::create_directories(folder / syncthing_copy(now - 200 * kDay - 120));

    ASSERT_TRUE(thin_settled_copies(folder, 2026, now).ok());
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
    for (const auto& name : thinned) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const auto& name : others) EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_TRUE(fs::is_symlink(folder / syncthing_copy(now - 200 * kDay - 60)));
    EXPECT_TRUE(fs::is_directory(folder / syncthing_copy(now - 200 * kDay - 120)));
    EXPECT_TRUE(thin_settled_copies(work() / "none", 2026, now).ok()) << "no folder, none";
}

// The thinning comes with the settling, into the history as into the local
// folder that takes copies when no backup folder is named.
TEST_F(SettledCopiesTest, SettlingACopyThinsTheYearsSettledCopies) {
    const BackupLocation backup{BackupLocation::Kind::named, elsewhere().string()};
    const fs::path history = elsewhere() / "Slantfors Backup" / "Historik" / "2026";
    const fs::path local = data_dir() / "Konfliktkopior" / "2026";
    // One month long past: only its newest copy stays.
    const std::string oldest = "slantfors-2026.sync-conflict-20200115-101500-ABCDEFG.json";
    const std::string newest = "slantfors-2026.sync-conflict-20200120-101500-ABCDEFG.json";
    for (const auto& [location, folder] :
         {std::pair{backup, history}, std::pair{BackupLocation{}, local}}) {
        fs::create_directories(folder);
        write_bytes(folder / oldest, "{}");
        write_bytes(folder / newest, "{}");
        const std::string arriving = "slantfors-2026.sync-conflict-20200101-101500-BCDEFGH.json";
        write_bytes(data_dir() / arriving, "{}");
        const auto moved = settle_conflict_copy(data_dir(), arriving, location);
        ASSERT_TRUE(moved.ok()) << moved.error();
        EXPECT_EQ(names_in(folder), std::vector<std::string>{newest}) << folder;
    }
}

// Both computers settle the same copy; the second finds it gone.
TEST_F(SettledCopiesTest, ACopyAlreadyGoneIsNothingMoved) {
    const BackupLocation backup{BackupLocation::Kind::named, elsewhere().string()};
    const auto moved = settle_conflict_copy(
        data_dir(), "slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json", backup);
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(moved.value(), fs::path());
    EXPECT_FALSE(fs::exists(elsewhere() / "Slantfors Backup"));
}

}  // namespace
}  // namespace slantfors
