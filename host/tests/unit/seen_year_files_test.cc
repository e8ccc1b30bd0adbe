// A save that checks what it replaces: the year file as the page last saw it
// against what is there now, so that a year another computer's sync engine put
// in place a moment ago is read before anything is written over it.
#include "app/seen_year_files.hh"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "app/commands.hh"
#include "app/file_io.hh"
#include "app/history.hh"
#include "app/restore.hh"
#include "app/set_aside.hh"
#include "app/storage.hh"
#include "app/year_arrivals.hh"
#include "app/year_folder_move.hh"
#include "app/year_versions.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;
using nlohmann::json;

namespace slantfors {
namespace {

constexpr std::uint32_t kYear = 2026;
constexpr const char* kSeen = R"({"year":2026,"seen":true})";
constexpr const char* kOurs = R"({"year":2026,"ours":true})";

class SeenYearFilesTest : public test_support::TempHomeTest {
  protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        fs::create_directories(expected_data_folder());
        year_arrivals().take();
    }
    fs::path year_file() const { return expected_data_folder() / "slantfors-2026.json"; }

    // What a sync engine does: the new text written beside, then renamed into place.
    void arrives(const std::string& text) const {
        const fs::path temporary = expected_data_folder() / ".syncthing.slantfors-2026.json.tmp";
        write_bytes(temporary, text);
        fs::rename(temporary, year_file());
    }

    static std::vector<std::string> names_told() {
        std::vector<std::string> names;
        for (const YearArrival& arrival : year_arrivals().take()) {
            if (!arrival.conflict) names.push_back(arrival.name);
        }
        return names;
    }
};

using Step = std::function<void()>;

TEST_F(SeenYearFilesTest, ASaveOverAFileChangedSinceItWasSeenIsRefused) {
    const Step load = [] { ASSERT_TRUE(load_data(kYear).ok()); };
    const Step read_arrival = [] {
        ASSERT_TRUE(run_command("read_year_arrival", {{"name", "slantfors-2026.json"}}).ok);
    };
    const Step save = [] { ASSERT_TRUE(save_data(kYear, kSeen).ok()); };
    const Step put_there = [this] { write_bytes(year_file(), kSeen); };
    const Step nothing = [] {};
    const Step same_text_arrives = [this] { arrives(kSeen); };
    const Step other_text_arrives = [this] { arrives(R"({"year":2026,"theirs":true})"); };
    const Step written_in_place = [this] {
        // The same size and the same file, dated as the other computer dated
        // it: only the times can tell.
        write_bytes(year_file(), R"({"year":2026,"SEEN":true})");
        fs::last_write_time(year_file(), fs::file_time_type());
    };
    const Step removed = [this] { fs::remove(year_file()); };
    const struct {
        Step before;  // what was there when the page looked
        Step seen;    // how the page saw it
        Step since;   // what happened to it since
        bool refused;
        const char* why;
    } cases[] = {
        {put_there, load, nothing, false, "loaded and left alone"},
        {put_there, read_arrival, nothing, false, "taken in as news and left alone"},
        {nothing, save, nothing, false, "our own save"},
        {nothing, load, nothing, false, "loaded while there was none"},
        {put_there, load, other_text_arrives, true, "another computer's year renamed into place"},
        {put_there, load, same_text_arrives, true, "renamed into place, even with the text known"},
        {nothing, save, other_text_arrives, true, "arrived after our own save"},
        {put_there, read_arrival, other_text_arrives, true, "arrived after the last news"},
        {put_there, load, written_in_place, true, "written over in place"},
        {put_there, load, removed, true, "deleted elsewhere"},
        {nothing, load, other_text_arrives, true, "came where there was none"},
        {put_there, nothing, other_text_arrives, false, "a year the page never saw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        seen_year_files() = SeenYearFiles();
        fs::remove(year_file());
        c.before();
        c.seen();
        c.since();
        const bool was_there = fs::exists(year_file());
        const std::string there = was_there ? read_bytes(year_file()) : "";
        year_arrivals().take();

        const auto saved = save_data(kYear, kOurs);
        if (c.refused) {
            ASSERT_FALSE(saved.ok());
            EXPECT_EQ(saved.error(), kYearChangedText);
            EXPECT_EQ(fs::exists(year_file()), was_there) << "nothing written";
            if (was_there) {
                EXPECT_EQ(read_bytes(year_file()), there);
            }
            EXPECT_EQ(names_told(), std::vector<std::string>{"slantfors-2026.json"})
                << "told as news, so that the page reads it";
        } else {
            ASSERT_TRUE(saved.ok()) << saved.error();
            EXPECT_EQ(read_bytes(year_file()), kOurs);
            EXPECT_TRUE(names_told().empty());
        }
    }
}

// A folder where the year file belongs is no year another computer wrote:
// the save fails with what is wrong, never as a change to be read first,
// which the page would try to read and save again in vain.
TEST_F(SeenYearFilesTest, AFolderInTheYearFilesPlaceFailsTheSaveAsItself) {
    ASSERT_TRUE(load_data(kYear).ok());
    fs::create_directory(year_file());
    const auto saved = save_data(kYear, kOurs);
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error(), kYearChangedText);
    EXPECT_TRUE(names_told().empty());

    fs::remove(year_file());
    const auto after = save_data(kYear, kOurs);
    ASSERT_TRUE(after.ok()) << after.error();
}

TEST_F(SeenYearFilesTest, TheYearReadAgainOrChosenOverIsSavedAndTheNextSaveChecksAgain) {
    ASSERT_TRUE(save_data(kYear, kSeen).ok());
    arrives(R"({"year":2026,"theirs":true})");
    ASSERT_FALSE(save_data(kYear, kOurs).ok());
    ASSERT_FALSE(save_data(kYear, kOurs).ok()) << "refused until the page has read it";

    const auto read = run_command("read_year_arrival", {{"name", "slantfors-2026.json"}});
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.value["data"], R"({"year":2026,"theirs":true})");
    ASSERT_TRUE(save_data(kYear, kOurs).ok());

    fs::remove(year_file());
    const auto over = save_data(kYear, kSeen, IfChanged::replace);
    ASSERT_TRUE(over.ok()) << over.error();
    EXPECT_EQ(read_bytes(year_file()), kSeen) << "the user chose to write the year back";
    arrives(kOurs);
    EXPECT_FALSE(save_data(kYear, kSeen).ok()) << "and the check holds again after it";
}

// Reading a conflict copy says nothing of the year file beside it.
TEST_F(SeenYearFilesTest, AConflictCopyReadLeavesTheYearFileUnseen) {
    const std::string copy = "slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json";
    ASSERT_TRUE(save_data(kYear, kSeen).ok());
    arrives(R"({"year":2026,"theirs":true})");
    write_bytes(expected_data_folder() / copy, R"({"year":2026,"copy":true})");
    ASSERT_TRUE(run_command("read_year_arrival", {{"name", copy}}).ok);
    EXPECT_FALSE(save_data(kYear, kOurs).ok());
}

TEST_F(SeenYearFilesTest, TheCommandTakesTheUsersChoiceAndTheShellTellsTheNews) {
    ASSERT_TRUE(run_command("save_data", {{"year", kYear}, {"data", kSeen}}).ok);
    arrives(R"({"year":2026,"theirs":true})");
    const auto refused = run_command("save_data", {{"year", kYear}, {"data", kOurs}});
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Årsfilen har ändrats sedan den lästes");
    EXPECT_TRUE(tells_year_news("save_data", refused));

    const auto kept_checking =
        run_command("save_data", {{"year", kYear}, {"data", kOurs}, {"replaceChanged", false}});
    EXPECT_FALSE(kept_checking.ok);
    const auto replaced =
        run_command("save_data", {{"year", kYear}, {"data", kOurs}, {"replaceChanged", true}});
    ASSERT_TRUE(replaced.ok) << replaced.error;
    EXPECT_EQ(read_bytes(year_file()), kOurs);
    EXPECT_FALSE(tells_year_news("save_data", replaced));

    const CommandOutcome other_refusal{false, nullptr, "Permission denied (os error 13)"};
    EXPECT_FALSE(tells_year_news("save_data", other_refusal));
    const CommandOutcome same_text_elsewhere{false, nullptr, std::string(kYearChangedText)};
    EXPECT_FALSE(tells_year_news("load_data", same_text_elsewhere));
}

// Each of the host's own writes of the year file leaves it seen as it left
// it, although the file is another one since.
TEST_F(SeenYearFilesTest, WhatTheHostItselfPutsInPlaceIsNoChange) {
    const fs::path chosen = elsewhere();
    const fs::path backup = chosen / "Slantfors Backup";
    const std::string version = history_copy_name(kYear, 1797421949);
    const std::string settings = json{{"backup_path", chosen.string()}}.dump();
    const struct {
        std::function<void()> host_writes;
        const char* why;
    } cases[] = {
        {[] { ASSERT_TRUE(set_aside_year_file(kYear).ok()); }, "set aside"},
        {[&] { ASSERT_TRUE(restore_year_version(kYear, version).ok()); }, "a version put back"},
        {[&] { ASSERT_TRUE(restore_from_backup(chosen.string()).ok()); },
         "a whole backup restored"},
        {[] { ASSERT_TRUE(save_data(kYear, R"({"year":2026,"again":1})").ok()); }, "saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(save_settings(settings).ok());
        fs::create_directories(history_folder(backup, kYear));
        write_bytes(history_folder(backup, kYear) / version, R"({"year":2026,"version":1})");
        write_bytes(backup / "slantfors-2026.json", R"({"year":2026,"backup":1})");
        write_bytes(year_file(), kSeen);
        ASSERT_TRUE(load_data(kYear).ok());
        const auto seen = identity_at(year_file());
        c.host_writes();
        ASSERT_NE(identity_at(year_file()), seen);
        const auto saved = save_data(kYear, kOurs);
        EXPECT_TRUE(saved.ok()) << saved.error();
    }
}

// The copies a move makes are the years the page saw: a change to one of them
// before the settings name the new folder is a change since.
TEST_F(SeenYearFilesTest, AYearFolderMoveLeavesItsCopiesSeen) {
    const fs::path to = elsewhere() / "synced";
    fs::create_directories(to);
    ASSERT_TRUE(save_data(kYear, kSeen).ok());
    ASSERT_TRUE(save_data(2027, R"({"year":2027})").ok());
    ASSERT_TRUE(copy_years_to_folder(to.string()).ok());
    write_bytes(to / ".incoming", R"({"year":2026,"theirs":true})");
    fs::rename(to / ".incoming", to / "slantfors-2026.json");
    ASSERT_TRUE(save_settings(json{{"year_path", to.string()}}.dump()).ok());

    const auto saved = save_data(kYear, kOurs);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), kYearChangedText);
    EXPECT_TRUE(save_data(2027, R"({"year":2027,"a":1})").ok()) << "the copy as it was made";
}

// The identity is the read file's own, taken from the open file: through a
// link it is the target's, which a later look through the link finds again.
TEST_F(SeenYearFilesTest, TheFileReadIsTheOneNoted) {
    write_bytes(elsewhere() / "kept-here.json", kSeen);
    fs::create_symlink(elsewhere() / "kept-here.json", year_file());
    struct stat opened {};
    ASSERT_TRUE(read_text_file(year_file(), Links::follow, &opened).ok());
    EXPECT_EQ(identity_of(opened), identity_at(elsewhere() / "kept-here.json"));
    EXPECT_EQ(identity_at(year_file()), identity_at(elsewhere() / "kept-here.json"));
    EXPECT_EQ(identity_at(elsewhere() / "none.json"), kAbsentFile);
    EXPECT_EQ(identity_at(elsewhere() / "kept-here.json" / "below"), kAbsentFile);
}

}  // namespace
}  // namespace slantfors
