// A year whose file is gone is looked for in what this computer keeps of it
// elsewhere: its revisions, the backup copy and the backup history.
#include "app/year_elsewhere.hh"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "app/commands.hh"
#include "app/history.hh"
#include "app/paths.hh"
#include "app/revision_store.hh"
#include "app/storage.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;
using nlohmann::json;

namespace slantfors {
namespace {

// The year every case looks for. keep writes the backup and year-folder copies under a literal
// slantfors-2026.json name, so that name must change along with this value.
constexpr std::uint32_t kYear = 2026;
constexpr std::int64_t kEarly = 1700000000;  // 2023-11-14 22:13:20 UTC

// These are the four places keep can plant a copy in. year_folder is the year's own file, which
// the cases expect find_year_elsewhere to pass over.
enum class Place { revision, backup, history, year_folder };

struct Kept {
    Place place;
    std::string text;
    // date adds this to kEarly to set the modification time, and that time is what a find reports:
    // 5 gives 22:13:25Z.
    std::int64_t written;  // seconds after kEarly
};

class YearElsewhereTest : public test_support::TempHomeTest {
  protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // Points the backup setting at elsewhere(), so backup() and its history folder are the
        // backup the search reads. The link test later clears this setting with null.
        ASSERT_TRUE(save_settings(json{{"backup_path", elsewhere().string()}}.dump()).ok());
    }
    fs::path backup() const { return elsewhere() / "Slantfors Backup"; }

    static void date(const fs::path& file, std::int64_t seconds) {
        // from_sys turns system seconds into the filesystem clock, so the file's time is exactly
        // kEarly + seconds; 9 reads back as 22:13:29Z.
        fs::last_write_time(file, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(
                                      std::chrono::seconds(kEarly + seconds))));
    }

    // n is the copy's index in its case. It keeps revision ids and history names apart when one
    // case plants two copies of the same kind.
    void keep(const Kept& kept, int n) {
        fs::path file;
        switch (kept.place) {
            case Place::revision: {
                const std::string id = "000000000000000" + std::to_string(n);
                // The revision goes through the store's own writer, and revision_file then finds
                // the file it made so date can set its time.
                ASSERT_TRUE(keep_revision(kYear, id, kept.text).ok());
                file = revision_file(kYear, id);
                break;
            }
            case Place::backup:
                file = backup() / "slantfors-2026.json";
                write_bytes(file, kept.text);
                break;
            case Place::history:
                fs::create_directories(history_folder(backup(), kYear));
                // The name carries kEarly + n, but the case where history wins plants it at index
                // 0 and expects 22:13:29Z from its written 9. So the reported time follows the
                // time set below, not this name.
                file = history_folder(backup(), kYear) / history_copy_name(kYear, kEarly + n);
                write_bytes(file, kept.text);
                break;
            case Place::year_folder:
                file = expected_data_folder() / "slantfors-2026.json";
                write_bytes(file, kept.text);
                break;
        }
        // Dated last, because writing the bytes would set the time to now.
        date(file, kept.written);
    }
};

TEST_F(YearElsewhereTest, TheNewestWholeYearIsFound) {
    const std::string a = R"({"year":2026,"a":1})";
    const std::string b = R"({"year":2026,"b":2})";
    const struct {
        std::vector<Kept> kept;
        std::optional<YearFoundElsewhere> found;
        const char* why;
    } cases[] = {
        {{}, std::nullopt, "nothing kept"},
        {{{Place::revision, a, 5}},
         YearFoundElsewhere{a, "revision", "2023-11-14T22:13:25Z"},
         "a revision"},
        {{{Place::revision, a, 5}, {Place::backup, b, 6}},
         YearFoundElsewhere{b, "backup", "2023-11-14T22:13:26Z"},
         "the backup copy is newer"},
        {{{Place::history, a, 9}, {Place::backup, b, 6}, {Place::revision, b, 2}},
         YearFoundElsewhere{a, "history", "2023-11-14T22:13:29Z"},
         "a dated copy is newer"},
        {{{Place::backup, "{ cut off", 9}, {Place::revision, a, 2}},
         YearFoundElsewhere{a, "revision", "2023-11-14T22:13:22Z"},
         "the newest does not parse"},
        {{{Place::history, "[1]", 9}, {Place::history, "", 8}, {Place::backup, b, 2}},
         YearFoundElsewhere{b, "backup", "2023-11-14T22:13:22Z"},
         "no year in the newest"},
        {{{Place::year_folder, b, 9}, {Place::revision, a, 2}},
         YearFoundElsewhere{a, "revision", "2023-11-14T22:13:22Z"},
         "the year folder is where it is missing from"},
        {{{Place::backup, "{ cut off", 9}}, std::nullopt, "nothing whole"},
    };
    // Every place an earlier case may have filled is cleared first, so only this case's copies
    // take part.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(data_dir() / "Revisioner");
        fs::remove_all(backup() / "Historik");
        fs::remove(backup() / "slantfors-2026.json");
        fs::remove(expected_data_folder() / "slantfors-2026.json");
        for (std::size_t n = 0; n < c.kept.size(); ++n) keep(c.kept[n], static_cast<int>(n));
        // Traced: in "the newest does not parse" the cut-off backup at 9 is skipped, so the
        // revision at 2 wins with 22:13:22Z. In "no year in the newest", "[1]" and the empty copy
        // both fall to the backup at 2.
        EXPECT_EQ(find_year_elsewhere(kYear), c.found);
    }
}

// A link among the copies could make any file of the computer pass for the
// year; without a backup folder only the revisions are looked at.
TEST_F(YearElsewhereTest, OnlyFilesOfItsOwnAndOnlyTheNamedBackup) {
    const std::string a = R"({"year":2026,"a":1})";
    const std::string linked = R"({"year":2026,"linked":1})";
    keep({Place::revision, a, 1}, 1);
    write_bytes(elsewhere() / "somewhere.json", linked);
    date(elsewhere() / "somewhere.json", 9);
    fs::create_directories(history_folder(backup(), kYear));
    // The link is named as a history copy of second 9 and points at a file dated 9 outside the
    // backup. The revision still wins, so the search does not follow it.
    fs::create_symlink(elsewhere() / "somewhere.json",
                       history_folder(backup(), kYear) / history_copy_name(kYear, kEarly + 9));
    EXPECT_EQ(find_year_elsewhere(kYear)->from, "revision");

    // A plain backup copy at 5 beats the revision at 1.
    keep({Place::backup, R"({"year":2026,"b":2})", 5}, 2);
    EXPECT_EQ(find_year_elsewhere(kYear)->from, "backup");
    // With backup_path null, the backup and history drop out and the older revision is found
    // again.
    ASSERT_TRUE(save_settings(R"({"backup_path":null})").ok());
    EXPECT_EQ(find_year_elsewhere(kYear)->from, "revision");
    EXPECT_EQ(find_year_elsewhere(2025), std::nullopt) << "another year";
}

TEST_F(YearElsewhereTest, TheCommandAnswersTheFindOrNull) {
    // With nothing kept the command still succeeds, answering JSON null rather than an error.
    const auto none = run_command("find_year_elsewhere", {{"year", kYear}});
    ASSERT_TRUE(none.ok) << none.error;
    EXPECT_EQ(none.value, json(nullptr));

    keep({Place::history, R"({"year":2026})", 3}, 1);
    const auto found = run_command("find_year_elsewhere", {{"year", kYear}});
    ASSERT_TRUE(found.ok) << found.error;
    // A find comes back as an object of data, from and time; written 3 gives 22:13:23Z.
    EXPECT_EQ(found.value, json({{"data", R"({"year":2026})"},
                                 {"from", "history"},
                                 {"time", "2023-11-14T22:13:23Z"}}));
}

}  // namespace
}  // namespace slantfors
