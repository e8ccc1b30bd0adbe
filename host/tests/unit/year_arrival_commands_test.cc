// The year folder's news as the page takes it over the bridge, and the
// commands that read and settle what arrived.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/commands.hh"
#include "app/paths.hh"
#include "app/year_arrivals.hh"
#include "app/year_size.hh"
#include "special_entries.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;
using nlohmann::json;

namespace slantfors {
namespace {

// A conflict-copy name for year 2051: arrivals report it with year 2051 and conflict true, and
// settle_conflict_copy accepts it while the plain year name is refused.
constexpr const char* kCopy = "slantfors-2051.sync-conflict-20261217-101500-ABCDEFG.json";

class YearArrivalCommandsTest : public test_support::TempHomeTest {
  protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        year_arrivals().take();  // the app's one ledger: nothing of another test's
    }
    // data_dir resolves below the temporary HOME, so it must only be called after the base SetUp
    // has run.
    fs::path folder() const { return data_dir(); }
};

// Sets up three arrivals: 2051's file differs from the text noted for it, 2052's noted file is
// removed, and a FIFO takes the copy's name. They are expected in the order damaged, changed,
// removed.
TEST_F(YearArrivalCommandsTest, EachArrivalTellsItsKind) {
    YearArrivals& ledger = year_arrivals();
    write_bytes(folder() / "slantfors-2051.json", R"({"year":2051})");
    write_bytes(folder() / "slantfors-2052.json", R"({"year":2052})");
    ledger.note_known(2051, "{}");
    ledger.note_known(2052, R"({"year":2052})");
    fs::remove(folder() / "slantfors-2052.json");
    // Opening a FIFO to read it would block, so it has to be judged without being read.
    ASSERT_EQ(::mkfifo((folder() / kCopy).c_str(), 0600), 0);
    ASSERT_TRUE(ledger.look_at_all(folder()));

    const auto taken = run_command("take_year_arrivals", json::object());
    ASSERT_TRUE(taken.ok) << taken.error;
    json arrivals = taken.value["arrivals"];
    ASSERT_EQ(arrivals.size(), 3u) << arrivals.dump();
    // movedTo ends in a suffix that depends on the time, so only its folder and name prefix are
    // checked before it is replaced by a fixed value for the comparison.
    const fs::path moved_to = arrivals[0].value("movedTo", "");
    EXPECT_EQ(moved_to.parent_path(), folder() / "Undanlagt" / "2051");
    EXPECT_TRUE(moved_to.filename().string().starts_with(std::string(kCopy) + "."));
    arrivals[0]["movedTo"] = "…";
    EXPECT_EQ(arrivals, json::parse(R"json([
        {"name":"slantfors-2051.sync-conflict-20261217-101500-ABCDEFG.json","year":2051,
         "conflict":true,"kind":"damaged",
         "reason":"Filen är ingen vanlig fil (en länk, en enhet eller en FIFO)","movedTo":"…"
},
        {"name":"slantfors-2051.json","year":2051,"conflict":false,"kind":"changed"},
        {"name":"slantfors-2052.json","year":2052,"conflict":false,"kind":"removed"}
    ])json"));
    // take empties the ledger, so a second call returns an empty list.
    EXPECT_EQ(run_command("take_year_arrivals", json::object()).value,
              json::parse(R"({"arrivals":[]})"));
}

// Refused before anything is read: a FIFO would hold the read for ever.
TEST_F(YearArrivalCommandsTest, WhatIsNoYearFileIsRefusedBeforeItIsRead) {
    const std::string not_a_file = "Filen är ingen vanlig fil (en länk, en enhet eller en FIFO)";
    // Each special kind is made under the copy's name, refused, then removed so the next kind can
    // use the name.
    for (const auto& entry : test_support::special_entries()) {
        entry.make(folder() / kCopy, elsewhere());
        const auto read = run_command("read_year_arrival", {{"name", kCopy}});
        EXPECT_FALSE(read.ok) << entry.kind;
        EXPECT_EQ(read.error, not_a_file) << entry.kind;
        fs::remove(folder() / kCopy);
    }
    // A link to a whole year is refused as surely as one to nothing.
    write_bytes(elsewhere() / "year.json", R"({"year":2051})");
    fs::create_symlink(elsewhere() / "year.json", folder() / kCopy);
    EXPECT_EQ(run_command("read_year_arrival", {{"name", kCopy}}).error, not_a_file);
    fs::remove(folder() / kCopy);

    write_bytes(folder() / kCopy, "{");
    // The file is padded with zeros to one byte over kLargestYearBytes, so the refusal rests on
    // its size, not its content.
    fs::resize_file(folder() / kCopy, kLargestYearBytes + 1);
    EXPECT_EQ(run_command("read_year_arrival", {{"name", kCopy}}).error,
              "Filen är större än 32 MiB");

    // write_bytes truncates the oversized file to a small valid year, which comes back as text
    // under data.
    write_bytes(folder() / kCopy, R"({"year":2051})");
    const auto read = run_command("read_year_arrival", {{"name", kCopy}});
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.value, json::parse(R"({"data":"{\"year\":2051}"})"));
}

// The other computer settled the copy first: nothing to move, and no error.
TEST_F(YearArrivalCommandsTest, SettlingACopyAlreadyGoneMovesNothing) {
    // With no file present, the command still succeeds and movedTo is null.
    const auto gone = run_command("settle_conflict_copy", {{"name", kCopy}});
    ASSERT_TRUE(gone.ok) << gone.error;
    EXPECT_EQ(gone.value, json::parse(R"({"movedTo":null})"));

    write_bytes(folder() / kCopy, R"({"year":2051})");
    const auto moved = run_command("settle_conflict_copy", {{"name", kCopy}});
    ASSERT_TRUE(moved.ok) << moved.error;
    // A settled copy goes to Konfliktkopior under its year, keeping its name with no suffix.
    EXPECT_EQ(moved.value["movedTo"], (folder() / "Konfliktkopior" / "2051" / kCopy).string());

    const auto not_a_copy = run_command("settle_conflict_copy", {{"name", "slantfors-2051.json"}});
    EXPECT_FALSE(not_a_copy.ok);
    EXPECT_EQ(not_a_copy.error, "ingen konfliktkopia");
}

}  // namespace
}  // namespace slantfors
