// The backup copy of a year is never replaced by an emptier year without
// being kept first, and what counts as the year's entries.
#include "app/fuller_backup_copy.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "app/computer_name.hh"
#include "app/storage.hh"
#include "app/year_entries.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;
using nlohmann::json;

namespace slantfors {
namespace {

// The one year that every save, copy name and history folder in these tests uses.
constexpr std::uint32_t kYear = 2026;

// Per the cases, a row counts when any field holds something: a nonzero amount, a non-empty
// description or date, or an amount kept as text. Rows in every list under every month member and
// under `spar` are counted. Text that does not parse, is not an object, or is shaped otherwise
// counts zero.
TEST(YearEntries, RowsThatHoldSomethingCount) {
    const struct {
        const char* text;
        std::size_t entries;
        const char* why;
    } cases[] = {
        {R"({"months":{"jan":{"mat":[{"desc":"ICA","amount":812.5,"date":""}]}}})", 1,
         "a description and an amount"},
        {R"({"months":{"jan":{"mat":[{"desc":"ICA","amount":0,"date":""}]}}})", 1,
         "a description alone"},
        {R"({"months":{"jan":{"mat":[{"desc":"","amount":-40,"date":""}]}}})", 1,
         "an amount alone, below zero too"},
        {R"({"months":{"jan":{"mat":[{"desc":"","amount":0,"date":"2026-01-03"}]}}})", 1,
         "a date alone"},
        {R"({"months":{"jan":{"mat":[{"desc":"","amount":0,"date":""},{"desc":""}]}}})", 0,
         "rows the sheet pads with"},
        {R"({"months":{"jan":{"mat":[{"desc":"","amount":"","date":""}]}}})", 0, "empty texts"},
        {R"({"months":{"jan":{"mat":[{"amount":"\u00001e400"}]}}})", 1, "an amount kept as text"},
        {R"({"months":{"jan":{"a":[{"desc":"x"}],"b":[{"desc":"y"}]},"feb":{"a":[{"amount":1}]}}})",
         3, "every category of every month"},
        {R"({"categories":[],"months":{"jan":{"gone":[{"desc":"x"}]}}})", 1,
         "a category no longer listed keeps its rows"},
        {R"({"months":{"jan":{"memo":"januari","mat":[{"desc":"x"}],"n":7}}})", 1,
         "members that are no lists"},
        {R"({"spar":{"staende":[{"desc":"Buffert","amount":10000,"date":""}],"uttag":[{"desc":"","amount":0,"date":""}]}})",
         1, "savings rows"},
        {R"({"spar":{"note":"gammal","rows":[{"month":"Januari","insattning":1000,"ut_amount":0,"ut_desc":""},{"month":"Februari","insattning":0,"ut_amount":500,"ut_desc":"Tandläkare"},{"month":"Mars","insattning":0,"ut_amount":0,"ut_desc":""}]}})",
         2, "the first savings layout; a month label alone is nothing"},
        {R"({"year":2026,"templates":{"mat":{"0":"ICA"}},"links":[{"sourceCat":"mat"}]})", 0,
         "templates and links are no entries"},
        {R"({"year":2026,"months":[],"spar":null})", 0, "of another shape"},
        {"{}", 0, "an empty year"},
        {R"({"months":{"jan":{"mat":[{"desc":"ICA"}]}})", 0, "cut off: does not parse"},
        {"[1,2]", 0, "no year"},
        {"", 0, "nothing"},
    };
    // `why` names the rule each case pins, so a failure points at it.
    for (const auto& c : cases) EXPECT_EQ(count_year_entries(c.text), c.entries) << c.why;
}

// A year with `entries` rows, written by `computer`.
std::string year_with(int entries, const std::string& computer = "Köket", int first = 1) {
    // Amounts run from `first` upward, so two years with the same count can still differ in
    // content.
    json rows = json::array();
    for (int i = 0; i < entries; ++i) rows.push_back({{"desc", "rad"}, {"amount", first + i}});
    // `revision.computer` is where the writer's name is read from when a copy is kept.
    return json{{"year", kYear},
                {"months", {{"jan", {{"mat", rows}}}}},
                {"revision", {{"computer", computer}}}}
        .dump();
}

// Names `elsewhere()` as the backup folder in the settings, so each save_data also writes the
// backup copy and its history.
class FullerBackupCopyTest : public test_support::TempHomeTest {
  protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // The backup folder is `elsewhere()` joined with "Slantfors Backup", as backup() below
        // returns.
        ASSERT_TRUE(save_settings(json{{"backup_path", elsewhere().string()}}.dump()).ok());
    }
    fs::path backup() const { return elsewhere() / "Slantfors Backup"; }
    fs::path history() const { return history_folder(backup(), kYear); }

    // Reads each history file's text and gives an empty list when the folder is missing, so
    // counting copies works before any history exists.
    std::vector<std::string> history_texts() const {
        std::vector<std::string> texts;
        if (!fs::exists(history())) return texts;
        for (const std::string& name : names_in(history())) {
            texts.push_back(read_bytes(history() / name));
        }
        return texts;
    }
};

// Whether the fuller copy is kept depends only on the entry count: a replacement with 3 other
// entries is as full as the 3-entry copy and keeps nothing.
TEST_F(FullerBackupCopyTest, AFullerCopyIsKeptBeforeAnEmptierYearReplacesIt) {
    const std::string first = year_with(2);
    const std::string fuller = year_with(3);
    const struct {
        std::string replacement;
        bool fuller_kept;
        const char* why;
    } cases[] = {
        {"{}", true, "an empty year"},
        {year_with(1), true, "fewer entries"},
        {year_with(0, "Hallen"), true, "a new computer's blank year"},
        {"{ cut off", true, "text that does not parse holds none"},
        {year_with(3, "Köket", 10), false, "as many entries, other ones"},
        {year_with(4), false, "more entries"},
    };
    // Each case starts from the same state: only `first` is dated in the history, and `fuller` is
    // the backup copy about to be replaced.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The backup folder stays: one that went would stand for a drive gone.
        fs::remove_all(history());
        fs::remove(backup() / "slantfors-2026.json");
        // Within the history's spacing, so only the first save has a dated copy.
        ASSERT_TRUE(save_data(kYear, first).ok());
        ASSERT_TRUE(save_data(kYear, fuller).ok());
        ASSERT_EQ(history_texts(), std::vector<std::string>{first});

        // The replacement is always written to the backup, whether or not the fuller copy was kept
        // first.
        const auto saved = save_data(kYear, c.replacement);
        ASSERT_TRUE(saved.ok()) << saved.error();
        EXPECT_EQ(saved.value().outcome, BackupReport::Outcome::written) << saved.value().reason;
        EXPECT_EQ(read_bytes(backup() / "slantfors-2026.json"), c.replacement);
        const auto texts = history_texts();
        // The fuller copy appears once when kept and never otherwise. `first` stays exactly once,
        // so keeping never duplicates a copy that is already there.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), fuller), c.fuller_kept ? 1 : 0);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), first), 1) << "kept once only";
    }
}

// The kept copy's name is the year, then the backup copy's modification time, then its writer. The
// writer comes from `revision.computer`, or from this computer's file-safe name when the copy has
// none.
TEST_F(FullerBackupCopyTest, TheKeptCopyIsNamedForItsWriterAndDatedWhenWritten) {
    const struct {
        std::string copy;
        std::string name_ends;
    } cases[] = {
        {year_with(2, "Vardagsrummet"), "-Vardagsrummet.json"},
        {R"({"months":{"jan":{"mat":[{"desc":"x"}]}}})",
         "-" + file_safe_computer_name(computer_name()) + ".json"},
    };
    for (const auto& c : cases) {
        fs::remove_all(history());
        write_bytes(backup() / "slantfors-2026.json", c.copy);
        // Pins the modification time, so the stamp in the name is known. The expected prefix shows
        // the stamp comes from this time, not from unix_now.
        fs::last_write_time(backup() / "slantfors-2026.json",
                            fs::file_time_type::clock::from_sys(
                                std::chrono::sys_seconds(std::chrono::seconds(1700000000))));
        // An empty year holds no entries, so any copy with at least one entry counts as fuller.
        ASSERT_TRUE(keep_fuller_backup_copy(backup(), kYear, "{}", unix_now()).ok());
        const auto names = names_in(history());
        ASSERT_EQ(names.size(), 1u) << c.copy;
        EXPECT_TRUE(names[0].starts_with("slantfors-2026-20231114-221320")) << names[0];
        EXPECT_TRUE(names[0].ends_with(c.name_ends)) << names[0];
        EXPECT_EQ(read_bytes(history() / names[0]), c.copy);
    }
}

// Replaced without being kept, the entries would be gone from the backup.
TEST_F(FullerBackupCopyTest, ACopyThatCannotBeKeptIsNotReplaced) {
    // After this save the backup copy holds 3 entries, so an emptier save must keep it first.
    ASSERT_TRUE(save_data(kYear, year_with(3)).ok());
    fs::remove_all(backup() / "Historik");
    // A plain file where the history folder belongs means the fuller copy has nowhere to be kept.
    write_bytes(backup() / "Historik", "a file where the history belongs");
    const auto saved = save_data(kYear, "{}");
    // The backup step fails, but save_data still succeeds and the year file takes the new text.
    ASSERT_TRUE(saved.ok()) << saved.error() << ": the year file itself is saved";
    EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2026.json"), "{}");
    EXPECT_EQ(saved.value().outcome, BackupReport::Outcome::failed);
    EXPECT_TRUE(
        saved.value().reason.starts_with("kopian med fler poster kunde inte sparas i historiken: "))
        << saved.value().reason;
    // Because the fuller copy could not be kept, the backup copy is left as it was.
    EXPECT_EQ(read_bytes(backup() / "slantfors-2026.json"), year_with(3));
}

}  // namespace
}  // namespace slantfors
