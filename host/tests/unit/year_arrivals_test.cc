// What the year folder's ledger tells the page: a year changed, removed, or
// something in its place that is no readable year and was moved out.
#include "app/year_arrivals.hh"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/paths.hh"
#include "app/storage.hh"
#include "app/year_size.hh"
#include "special_entries.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace slantfors {
namespace {

using test_support::entry_kind_at;
using test_support::special_entries;
using Kind = YearArrival::Kind;

constexpr const char* kYearFile = "slantfors-2026.json";
constexpr const char* kCopy = "slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json";
constexpr const char* kOurs = R"({"year":2026,"a":1})";
constexpr const char* kTheirs = R"({"year":2026,"a":2})";
// 2026-12-16 11:52:29 UTC, the stamp of everything moved out here
const auto kWallNow = std::chrono::system_clock::from_time_t(1797421949);
constexpr const char* kStamp = ".20261216-115229";

class YearArrivalsTest : public test_support::TempHomeTest {
  protected:
    fs::path folder() const { return data_dir(); }
    fs::path set_aside(std::string_view name) const {
        return data_dir() / "Undanlagt" / "2026" / (std::string(name) + kStamp);
    }
    // Time passes only when a test says so.
    std::chrono::steady_clock::time_point m_now{};
    YearArrivals m_arrivals{[this] { return m_now; }, [] { return kWallNow; }};
};

YearArrival removed(const char* name) { return {name, 2026, false, Kind::removed}; }
YearArrival changed(const char* name, bool conflict = false) {
    return {name, 2026, conflict, Kind::changed};
}
YearArrival damaged(const std::string& name, bool conflict, std::string_view reason,
                    const fs::path& moved_to) {
    return {name, 2026, conflict, Kind::damaged, std::string(reason), moved_to.string()};
}

TEST_F(YearArrivalsTest, AKnownYearsFileThatGoesIsToldOnceAndItsReturnIsNews) {
    write_bytes(folder() / kYearFile, kOurs);
    m_arrivals.note_known(2026, kOurs);
    EXPECT_FALSE(m_arrivals.look_at(folder(), kYearFile));

    fs::remove(folder() / kYearFile);
    EXPECT_TRUE(m_arrivals.look_at(folder(), kYearFile));
    EXPECT_FALSE(m_arrivals.look_at(folder(), kYearFile)) << "told once";
    EXPECT_FALSE(m_arrivals.look_at_all(folder()));
    EXPECT_EQ(m_arrivals.take(), std::vector<YearArrival>{removed(kYearFile)});

    // The very text it had is news when it comes back: the page has been told
    // it is gone.
    write_bytes(folder() / kYearFile, kOurs);
    EXPECT_TRUE(m_arrivals.look_at(folder(), kYearFile));
    EXPECT_EQ(m_arrivals.take(), std::vector<YearArrival>{changed(kYearFile)});
}

TEST_F(YearArrivalsTest, LookingAtTheWholeFolderFindsTheYearsThatWentAway) {
    for (const std::uint32_t year : {2026u, 2027u}) {
        write_bytes(folder() / year_file_name(year), kOurs);
        m_arrivals.note_known(year, kOurs);
    }
    m_arrivals.note_absent(2028);  // never had a file: its absence is no news
    fs::remove(folder() / kYearFile);
    EXPECT_TRUE(m_arrivals.look_at_all(folder()));
    EXPECT_EQ(m_arrivals.take(), std::vector<YearArrival>{removed(kYearFile)});
}

TEST_F(YearArrivalsTest, AYearFolderThatIsGoneSaysNothingOfItsFiles) {
    const fs::path unplugged = elsewhere() / "sync";
    fs::create_directories(unplugged);
    write_bytes(settings_file_path(), R"({"year_path":")" + unplugged.string() + R"("})");
    write_bytes(unplugged / kYearFile, kOurs);
    m_arrivals.note_known(2026, kOurs);
    fs::remove(unplugged / kYearFile);
    EXPECT_TRUE(m_arrivals.look_at(unplugged, kYearFile)) << "watched there";
    EXPECT_EQ(m_arrivals.take(), std::vector<YearArrival>{removed(kYearFile)});

    write_bytes(unplugged / kYearFile, kOurs);
    m_arrivals.note_known(2026, kOurs);
    fs::remove_all(unplugged);
    EXPECT_FALSE(m_arrivals.look_at(unplugged, kYearFile));
    EXPECT_FALSE(m_arrivals.look_at_all(unplugged));
    EXPECT_TRUE(m_arrivals.take().empty());
}

// A year is watched in the folder it was read from or written to: another
// folder named later holds other files, and their absence says nothing.
TEST_F(YearArrivalsTest, AYearIsWatchedOnlyInTheFolderItWasNotedFor) {
    write_bytes(folder() / kYearFile, kOurs);
    m_arrivals.note_known(2026, kOurs);
    const fs::path other = elsewhere() / "other";
    fs::create_directories(other);
    EXPECT_FALSE(m_arrivals.look_at(other, kYearFile));
    EXPECT_FALSE(m_arrivals.look_at_all(other));
    write_bytes(other / kYearFile, kTheirs);
    EXPECT_FALSE(m_arrivals.look_at(other, kYearFile));
    EXPECT_TRUE(m_arrivals.take().empty());
}

// A year opened here while it had no file: another computer's file for it is
// news, and a load notes it so.
TEST_F(YearArrivalsTest, AYearLoadedWithoutAFileIsWatched) {
    YearArrivals& ledger = year_arrivals();
    ledger.take();
    ASSERT_EQ(load_data(2041).value(), "null");
    write_bytes(folder() / "slantfors-2041.json", R"({"year":2041})");
    EXPECT_TRUE(ledger.look_at(folder(), "slantfors-2041.json"));
    const auto taken = ledger.take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].kind, Kind::changed);
    EXPECT_EQ(taken[0].year, 2041u);
}

TEST_F(YearArrivalsTest, WhatIsNoFileIsMovedOutOfTheYearFolderAndToldOnce) {
    const std::string reason = "Filen är ingen vanlig fil (en länk, en enhet eller en FIFO)";
    for (const bool conflict : {false, true}) {
        const char* name = conflict ? kCopy : kYearFile;
        for (const auto& entry : special_entries()) {
            const std::string what = std::string(entry.kind) + (conflict ? " (copy)" : "");
            // The year file stands for one this computer has: its going is no removal.
            if (!conflict) m_arrivals.note_known(2026, kOurs);
            entry.make(folder() / name, elsewhere());
            const std::string kind = entry_kind_at(folder() / name);

            EXPECT_TRUE(m_arrivals.look_at(folder(), name)) << what;
            EXPECT_EQ(m_arrivals.take(),
                      std::vector<YearArrival>{damaged(name, conflict, reason, set_aside(name))})
                << what;
            EXPECT_EQ(entry_kind_at(set_aside(name)), kind) << what << ": moved as itself";
            EXPECT_EQ(entry_kind_at(folder() / name), "none") << what;
            // Its going was the host's own doing: no removal to tell.
            EXPECT_FALSE(m_arrivals.look_at(folder(), name)) << what;
            EXPECT_FALSE(m_arrivals.look_at_all(folder())) << what;
            EXPECT_TRUE(m_arrivals.take().empty()) << what;
            fs::remove(set_aside(name));
        }
    }
    EXPECT_EQ(read_bytes(elsewhere() / "target.json"), "target text") << "never written through";
}

// A copy still being written is not whole for a moment: only text that stays
// as it is for two seconds counts as damaged.
TEST_F(YearArrivalsTest, TextThatIsNotWholeIsJudgedOnceItHasStayedAsItIs) {
    const std::string reason = "Filen är inte en läsbar årsfil";
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {R"({"year":2026,"a":)", "cut off"},
        {"null", "JSON, but no year"},
        {"[]", "a list"},
        {"0", "a number"},
        {"", "empty"},
        {"{\"desc\":\"\xC3\x28\"}", "not UTF-8"},
    };
    m_arrivals.note_known(2026, kOurs);
    for (const auto& c : cases) {
        for (const char* name : {kYearFile, kCopy}) {
            write_bytes(folder() / name, c.text);
            EXPECT_FALSE(m_arrivals.look_at(folder(), name)) << c.why;
            EXPECT_TRUE(m_arrivals.waits_to_judge()) << c.why;
            m_now += 1900ms;
            EXPECT_FALSE(m_arrivals.look_again(folder())) << c.why << ": not yet";
            m_now += 100ms;
            EXPECT_TRUE(m_arrivals.look_again(folder())) << c.why;
            EXPECT_FALSE(m_arrivals.waits_to_judge()) << c.why;
            const bool conflict = name == std::string(kCopy);
            EXPECT_EQ(m_arrivals.take(),
                      std::vector<YearArrival>{damaged(name, conflict, reason, set_aside(name))})
                << c.why;
            EXPECT_EQ(read_bytes(set_aside(name)), c.text) << c.why;
            EXPECT_FALSE(fs::exists(folder() / name)) << c.why;
            fs::remove(set_aside(name));
        }
        m_arrivals.note_known(2026, kOurs);
    }
}

TEST_F(YearArrivalsTest, TextThatChangesOrBecomesWholeIsNotJudged) {
    m_arrivals.note_known(2026, kOurs);
    write_bytes(folder() / kCopy, R"({"year":)");
    EXPECT_FALSE(m_arrivals.look_at(folder(), kCopy));
    m_now += 1500ms;
    write_bytes(folder() / kCopy, R"({"year":2026,)");  // still growing: the wait starts again
    EXPECT_FALSE(m_arrivals.look_at(folder(), kCopy));
    m_now += 1500ms;
    EXPECT_FALSE(m_arrivals.look_again(folder()));
    write_bytes(folder() / kCopy, kTheirs);
    m_now += 5s;
    EXPECT_TRUE(m_arrivals.look_again(folder()));
    EXPECT_FALSE(m_arrivals.waits_to_judge());
    EXPECT_EQ(m_arrivals.take(), std::vector<YearArrival>{changed(kCopy, true)});
    EXPECT_FALSE(fs::exists(data_dir() / "Undanlagt"));
}

// The size is judged before any text is read: a file this large would be
// waited on as text still being written, were it read first.
TEST_F(YearArrivalsTest, AFileLargerThanAYearMayBeIsJudgedByItsSizeAlone) {
    m_arrivals.note_known(2026, kOurs);
    write_bytes(folder() / kCopy, "{");
    fs::resize_file(folder() / kCopy, kLargestYearBytes + 1);
    EXPECT_TRUE(m_arrivals.look_at(folder(), kCopy));
    EXPECT_EQ(m_arrivals.take(), std::vector<YearArrival>{damaged(
                                     kCopy, true, "Filen är större än 32 MiB", set_aside(kCopy))});
    EXPECT_EQ(fs::file_size(set_aside(kCopy)), kLargestYearBytes + 1);

    write_bytes(folder() / kCopy, "{");
    fs::resize_file(folder() / kCopy, kLargestYearBytes);  // the largest a year may be
    EXPECT_FALSE(m_arrivals.look_at(folder(), kCopy));
    EXPECT_TRUE(m_arrivals.waits_to_judge());
}

TEST_F(YearArrivalsTest, WhatCannotBeMovedIsToldOnceUntilItChanges) {
    write_bytes(data_dir() / "Undanlagt", "a file where the folder belongs");
    const std::string not_a_file = "Filen är ingen vanlig fil (en länk, en enhet eller en FIFO)";
    ASSERT_EQ(::mkfifo((folder() / kCopy).c_str(), 0600), 0);
    EXPECT_TRUE(m_arrivals.look_at(folder(), kCopy));
    EXPECT_EQ(m_arrivals.take(), std::vector<YearArrival>{damaged(kCopy, true, not_a_file, "")});
    EXPECT_FALSE(m_arrivals.look_at(folder(), kCopy));
    EXPECT_FALSE(m_arrivals.look_at_all(folder()));
    EXPECT_EQ(entry_kind_at(folder() / kCopy), "fifo");

    fs::remove(folder() / kCopy);
    fs::create_symlink(elsewhere() / "anywhere", folder() / kCopy);
    EXPECT_TRUE(m_arrivals.look_at(folder(), kCopy)) << "another entry is news again";
    EXPECT_EQ(m_arrivals.take(), std::vector<YearArrival>{damaged(kCopy, true, not_a_file, "")});

    // Text that is not whole is told once too, and then not waited on again.
    fs::remove(folder() / kCopy);
    write_bytes(folder() / kCopy, "[]");
    EXPECT_FALSE(m_arrivals.look_at(folder(), kCopy));
    m_now += 2s;
    EXPECT_TRUE(m_arrivals.look_again(folder()));
    EXPECT_FALSE(m_arrivals.waits_to_judge());
    EXPECT_FALSE(m_arrivals.look_at(folder(), kCopy));
    EXPECT_FALSE(m_arrivals.waits_to_judge()) << "no endless looks at what was told";
}

TEST_F(YearArrivalsTest, OnlyWatchedYearsAndConflictCopiesAreJudged) {
    ASSERT_EQ(::mkfifo((folder() / "slantfors-2027.json").c_str(), 0600), 0);
    EXPECT_FALSE(m_arrivals.look_at(folder(), "slantfors-2027.json")) << "a year not opened";
    EXPECT_EQ(entry_kind_at(folder() / "slantfors-2027.json"), "fifo");

    m_arrivals.note_known(2026, kOurs);
    fs::create_directories(folder() / kYearFile);
    fs::create_directories(folder() / kCopy);
    EXPECT_FALSE(m_arrivals.look_at_all(folder())) << "a folder is never moved";
    EXPECT_TRUE(fs::is_directory(folder() / kYearFile));
    EXPECT_TRUE(m_arrivals.take().empty());
}

}  // namespace
}  // namespace slantfors
