// The host's part in a year folder kept in step with other computers: what
// counts as news from elsewhere, the revisions kept for merging, and where a
// merged conflict copy goes.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/conflict_copies.hh"
#include "app/history.hh"
#include "app/paths.hh"
#include "app/revision_store.hh"
#include "app/storage.hh"
#include "app/year_arrivals.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// A conflict-copy name of the kind a sync tool leaves beside a year file. list_conflict_copies and
// look_at_all both read it as belonging to 2026.
constexpr const char* kSyncthingCopy = "slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json";

class YearSyncTest : public test_support::TempHomeTest {
  protected:
    // Both the tests and the host's own save_data and load_data use data_dir() here, so the
    // fixture's saves and the files written by hand meet in one folder.
    fs::path folder() const { return data_dir(); }
};

// look_at reports a year file only after note_known has registered that year, only when the text
// differs from the known one and parses as whole JSON, and each new text only once.
TEST_F(YearSyncTest, OnlyAWholeYearFromElsewhereIsNews) {
    YearArrivals arrivals;
    const fs::path year_file = folder() / "slantfors-2026.json";
    write_bytes(year_file, R"({"year":2026,"a":1})");
    // A year never opened here is not watched.
    EXPECT_FALSE(arrivals.look_at(folder(), "slantfors-2026.json"));
    arrivals.note_known(2026, R"({"year":2026,"a":1})");
    EXPECT_FALSE(arrivals.look_at(folder(), "slantfors-2026.json")) << "our own text";

    write_bytes(year_file, R"({"year":2026,"a":)");
    EXPECT_FALSE(arrivals.look_at(folder(), "slantfors-2026.json")) << "half written";
    write_bytes(year_file, R"({"year":2026,"a":2})");
    EXPECT_TRUE(arrivals.look_at(folder(), "slantfors-2026.json"));
    EXPECT_FALSE(arrivals.look_at(folder(), "slantfors-2026.json")) << "told once";

    // Of these three files, take later lists only the 2026 conflict copy. Neither the hidden
    // temporary file nor the 2027 copy appears.
    write_bytes(folder() / kSyncthingCopy, R"({"year":2026,"a":3})");
    write_bytes(folder() / ".slantfors-2026.json.tmp-abc123", R"({"year":2026})");
    write_bytes(folder() / "slantfors-2027 (conflicted copy 2026-12-17 101500).json", "[1]");
    EXPECT_TRUE(arrivals.look_at_all(folder()));
    EXPECT_FALSE(arrivals.look_at_all(folder())) << "each copy told once";

    // take hands back the plain year file and the conflict copy, the flag marking the copy, and
    // then empties the list, so a second take is empty.
    EXPECT_EQ(arrivals.take(), (std::vector<YearArrival>{{"slantfors-2026.json", 2026, false},
                                                         {kSyncthingCopy, 2026, true}}));
    EXPECT_TRUE(arrivals.take().empty());
}

TEST_F(YearSyncTest, TheHostsOwnSavesAndLoadsAreNoNews) {
    // year_arrivals() is shared by the whole host, so the first take() clears anything left over
    // by earlier work.
    YearArrivals& arrivals = year_arrivals();
    arrivals.take();
    // save_data records its own text as known, and load_data records the text it read. So neither
    // the host's save nor a file it has just loaded counts as news.
    ASSERT_TRUE(save_data(2031, R"({"year":2031,"a":1})").ok());
    EXPECT_FALSE(arrivals.look_at(folder(), "slantfors-2031.json"));
    write_bytes(folder() / "slantfors-2031.json", R"({"year":2031,"a":2})");
    ASSERT_TRUE(load_data(2031).ok());
    EXPECT_FALSE(arrivals.look_at(folder(), "slantfors-2031.json"));
    EXPECT_TRUE(arrivals.take().empty());
}

TEST_F(YearSyncTest, RevisionsAreKeptByIdAndPrunedToWhatIsStillNeeded) {
    const std::string first = "0123456789abcdef";
    const std::string second = "fedcba9876543210";
    ASSERT_TRUE(keep_revision(2026, first, "one").ok());
    ASSERT_TRUE(keep_revision(2026, second, "two").ok());
    // Keeping an id that already exists leaves the stored text as it was, as the next check shows.
    ASSERT_TRUE(keep_revision(2026, first, "changed").ok());
    EXPECT_EQ(load_revision(2026, first).value(), std::optional<std::string>("one"))
        << "a revision's text never changes";
    EXPECT_EQ(load_revision(2027, first).value(), std::nullopt);

    auto ids = list_revisions(2026).value();
    std::ranges::sort(ids);
    EXPECT_EQ(ids, (std::vector<std::string>{first, second}));
    // Of the two revisions, only `second` is listed to keep, so one is removed and the count
    // returned is 1.
    EXPECT_EQ(prune_revisions(2026, {second}).value(), 1u);
    EXPECT_EQ(list_revisions(2026).value(), std::vector<std::string>{second});

    // Ids must be sixteen lowercase hex characters. Path steps, capitals, short ids and the empty
    // string are refused by both keeping and loading.
    for (const char* bad : {"../../settings", "0123456789ABCDEF", "0123", ""}) {
        EXPECT_FALSE(keep_revision(2026, bad, "x").ok()) << bad;
        EXPECT_FALSE(load_revision(2026, bad).ok()) << bad;
    }
}

TEST_F(YearSyncTest, AMergedConflictCopyMovesIntoTheHistoryAndIsNeverLost) {
    write_bytes(folder() / kSyncthingCopy, "theirs");
    write_bytes(folder() / "slantfors-2026.json", "ours");
    EXPECT_EQ(list_conflict_copies(folder()), (std::vector<ConflictCopy>{{kSyncthingCopy, 2026}}));

    // A named backup location sends the copy to its "Slantfors Backup/Historik/<year>" folder, and
    // the copy leaves the year folder.
    BackupLocation backup{BackupLocation::Kind::named, elsewhere().string()};
    const auto moved = settle_conflict_copy(folder(), kSyncthingCopy, backup);
    ASSERT_TRUE(moved.ok()) << moved.error();
    const fs::path history = elsewhere() / "Slantfors Backup" / "Historik" / "2026";
    EXPECT_EQ(moved.value(), history / kSyncthingCopy);
    EXPECT_EQ(read_bytes(history / kSyncthingCopy), "theirs");
    EXPECT_TRUE(list_conflict_copies(folder()).empty());

    // A second copy of the same name keeps the first; without a backup folder
    // it stays on this computer.
    write_bytes(folder() / kSyncthingCopy, "again");
    // A second copy of the same name is put beside the first under another path, and the first
    // one's text stays.
    const auto beside = settle_conflict_copy(folder(), kSyncthingCopy, backup);
    ASSERT_TRUE(beside.ok());
    EXPECT_EQ(read_bytes(beside.value()), "again");
    EXPECT_EQ(read_bytes(history / kSyncthingCopy), "theirs");
    write_bytes(folder() / kSyncthingCopy, "local");
    // With a default BackupLocation, the copy goes to data_dir()/Konfliktkopior/<year> instead.
    const auto local = settle_conflict_copy(folder(), kSyncthingCopy, BackupLocation{});
    ASSERT_TRUE(local.ok());
    EXPECT_EQ(local.value(), data_dir() / "Konfliktkopior" / "2026" / kSyncthingCopy);

    // The year file itself is not a conflict copy. Settling it is refused, and its text is left as
    // it was.
    EXPECT_FALSE(settle_conflict_copy(folder(), "slantfors-2026.json", backup).ok());
    EXPECT_EQ(read_bytes(folder() / "slantfors-2026.json"), "ours");
}

TEST_F(YearSyncTest, TheLosingSideOfAMergeIsKeptWholeAndNamedForItsComputer) {
    const std::string losing = R"({"year":2026,"revision":{"computer":"Köksdatorn"}})";
    const UnixSeconds now = 1797421949;  // 2026-12-16 11:52:29 UTC
    BackupLocation backup{BackupLocation::Kind::named, elsewhere().string()};
    // The name is built from the year, the time `now` as date and time, and the revision's
    // computer name with "ö" folded to "o". The whole losing text is written there unchanged.
    const auto kept = keep_losing_year(2026, losing, backup, now);
    ASSERT_TRUE(kept.ok()) << kept.error();
    EXPECT_EQ(kept.value(), "slantfors-2026-20261216-115229-Koksdatorn.json");
    const fs::path history = elsewhere() / "Slantfors Backup" / "Historik" / "2026";
    EXPECT_EQ(read_bytes(history / kept.value()), losing);

    const auto local = keep_losing_year(2026, losing, BackupLocation{}, now);
    ASSERT_TRUE(local.ok()) << local.error();
    EXPECT_EQ(read_bytes(data_dir() / "Konfliktkopior" / "2026" / local.value()), losing);
    // Same year, same second and same location, yet a fresh name is made, so the earlier file is
    // not overwritten.
    const auto again = keep_losing_year(2026, "{}", BackupLocation{}, now);
    ASSERT_TRUE(again.ok());
    EXPECT_NE(again.value(), local.value()) << "a second one never replaces the first";
}

}  // namespace
}  // namespace slantfors
