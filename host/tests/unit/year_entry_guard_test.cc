// What stands in a year file's place in a shared year folder and is no file:
// never written through, moved itself out of the year folder before the save.
#include "app/year_entry_guard.hh"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "app/commands.hh"
#include "app/move_entry.hh"
#include "app/paths.hh"
#include "app/storage.hh"
#include "special_entries.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;
using nlohmann::json;

namespace slantfors {
namespace {

using test_support::entry_kind_at;
using test_support::special_entries;

// The text every save here writes. Each test checks that the year file reads back as exactly these
// bytes.
constexpr const char* kYear = R"({"year":2026,"months":{}})";

class YearEntryGuardTest : public test_support::TempHomeTest {
  protected:
    fs::path year_file(std::uint32_t year) const {
        return expected_data_folder() / year_file_name(year);
    }
    // A moved entry is expected in a per-year folder under Undanlagt in the data folder.
    fs::path set_aside_folder_of(std::uint32_t year) const {
        return expected_data_folder() / "Undanlagt" / std::to_string(year);
    }
};

TEST_F(YearEntryGuardTest, AnEntryThatIsNoFileIsMovedAsideAndTheYearWrittenPlain) {
    fs::create_directories(expected_data_folder());
    // Each special entry gets its own year, from 2031 up, so no entry meets another's leftovers at
    // one path.
    std::uint32_t year = 2030;
    for (const auto& entry : special_entries()) {
        ++year;
        entry.make(year_file(year), elsewhere());
        const std::string kind = entry_kind_at(year_file(year));
        // Read before the save, so the moved link can be checked to still point at the same place.
        const std::string link_target =
            kind == "link" ? fs::read_symlink(year_file(year)).string() : "";

        const auto saved = run_command("save_data", {{"year", year}, {"data", kYear}});
        ASSERT_TRUE(saved.ok) << entry.kind << ": " << saved.error;
        // This fixture sets no backup path, so the save reports its backup as off.
        EXPECT_EQ(saved.value["backup"], "off") << entry.kind;
        ASSERT_TRUE(saved.value.contains("setAside")) << entry.kind;
        EXPECT_EQ(saved.value["setAside"]["name"], year_file_name(year)) << entry.kind;
        const fs::path moved_to = saved.value["setAside"]["movedTo"].get<std::string>();
        EXPECT_EQ(moved_to.parent_path(), set_aside_folder_of(year)) << entry.kind;
        // The moved name is the year file's name plus an eight-digit and a six-digit group. The
        // same-second test shows 20261216-115229 made from one clock time.
        EXPECT_TRUE(std::regex_match(moved_to.filename().string(),
                                     std::regex(R"(slantfors-\d+\.json\.\d{8}-\d{6})")))
            << moved_to;

        // Moved as itself: a link stays a link with its own target, and every other kind keeps its
        // kind.
        EXPECT_EQ(entry_kind_at(moved_to), kind) << entry.kind << ": moved as itself";
        if (kind == "link") {
            EXPECT_EQ(fs::read_symlink(moved_to).string(), link_target);
        }
        EXPECT_EQ(entry_kind_at(year_file(year)), "file") << entry.kind;
        EXPECT_EQ(read_bytes(year_file(year)), kYear) << entry.kind;
    }
    // The file reached through a link keeps its text, and a dangling link's target is never
    // created. So the save went around the entry, not through it.
    EXPECT_EQ(read_bytes(elsewhere() / "target.json"), "target text") << "never written through";
    EXPECT_FALSE(fs::exists(elsewhere() / "nothing-here.json")) << "never made through a link";
}

TEST_F(YearEntryGuardTest, APlainFileOrAFolderIsLeftToTheWrite) {
    fs::create_directories(expected_data_folder());
    write_bytes(year_file(2026), "{}");
    const auto saved = run_command("save_data", {{"year", 2026}, {"data", kYear}});
    ASSERT_TRUE(saved.ok) << saved.error;
    // A plain file is simply overwritten, with no setAside reported.
    EXPECT_FALSE(saved.value.contains("setAside"));
    EXPECT_EQ(read_bytes(year_file(2026)), kYear);

    fs::create_directories(year_file(2027));
    const auto refused = run_command("save_data", {{"year", 2027}, {"data", kYear}});
    EXPECT_FALSE(refused.ok);
    // A folder at the year's path is not moved aside. The write fails with the system's own
    // message and the folder stays.
    EXPECT_EQ(refused.error, "Is a directory (os error 21)");
    EXPECT_TRUE(fs::is_directory(year_file(2027)));
    // The set-aside folder is not even made when nothing was moved.
    EXPECT_FALSE(fs::exists(expected_data_folder() / "Undanlagt"));
}

TEST_F(YearEntryGuardTest, AnEntryThatCannotBeMovedStopsTheSave) {
    fs::create_directories(expected_data_folder());
    // A plain file named Undanlagt blocks the set-aside folder from being made, so moving the
    // first special entry, a link here, must fail.
    write_bytes(expected_data_folder() / "Undanlagt", "a file where the folder belongs");
    special_entries().front().make(year_file(2026), elsewhere());

    const auto saved = run_command("save_data", {{"year", 2026}, {"data", kYear}});
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.error,
              "Årsfilen är ingen vanlig fil och kunde inte flyttas undan: "
              "en del av sökvägen är ingen mapp (fel 20)");
    // The save stops before writing: the link stays, its target is untouched and no moved-aside
    // record is left to take.
    EXPECT_EQ(entry_kind_at(year_file(2026)), "link");
    EXPECT_EQ(read_bytes(elsewhere() / "target.json"), "target text");
    EXPECT_EQ(take_moved_aside(2026), std::nullopt);
}

TEST_F(YearEntryGuardTest, ASecondEntryOfTheSameSecondGetsANameOfItsOwn) {
    fs::create_directories(expected_data_folder());
    const auto when = std::chrono::system_clock::from_time_t(1797421949);  // 2026-12-16 11:52:29
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        // A new FIFO is made each round because the previous one was moved out; all three moves
        // use the same time.
        ASSERT_EQ(::mkfifo(year_file(2026).c_str(), 0600), 0);
        const auto moved = move_out_of_year_folder(year_file(2026), 2026, when);
        ASSERT_TRUE(moved.ok()) << moved.error();
        names.push_back(moved.value().filename().string());
    }
    // Moves within one second get -1 and -2 appended instead of replacing the earlier entry.
    EXPECT_EQ(names, (std::vector<std::string>{"slantfors-2026.json.20261216-115229",
                                               "slantfors-2026.json.20261216-115229-1",
                                               "slantfors-2026.json.20261216-115229-2"}));
    EXPECT_EQ(names_in(set_aside_folder_of(2026)), names);
}

// Removes a folder made outside the temporary HOME.
struct RemovedAtEnd {
    fs::path folder;
    ~RemovedAtEnd() {
        // The error_code overload is used, so the destructor does not throw when removal fails.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

dev_t device_of(const fs::path& path) {
    struct stat info {};
    // Gives 0 when stat fails. Two failed stats then compare equal, and the test skips instead of
    // running.
    return ::stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

// A year folder shared by a sync engine is often on another drive than the
// data folder, where a rename cannot take an entry across.
TEST_F(YearEntryGuardTest, AcrossDrivesTheEntryIsMadeAgainAsItselfAndThenRemoved) {
    fs::create_directories(expected_data_folder());
    // mkdtemp fills in the X's in place, so on success pattern holds the folder it made.
    char pattern[] = "/dev/shm/slantfors-unit-XXXXXX";
    if (!fs::is_directory("/dev/shm") || ::mkdtemp(pattern) == nullptr) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    const RemovedAtEnd other_drive{pattern};
    // On one device a rename would do the move, and the make-again-then-remove path would go
    // untested.
    if (device_of(other_drive.folder) == device_of(expected_data_folder())) {
        GTEST_SKIP() << "/dev/shm is on the same drive as the temporary HOME";
    }
    const fs::path from = other_drive.folder / "slantfors-2026.json";
    const fs::path to = expected_data_folder() / "moved";

    for (const auto& entry : special_entries()) {
        entry.make(from, elsewhere());
        const std::string kind = entry_kind_at(from);
        // The value on success is true when the entry moved and false when the name was already
        // taken.
        const auto moved = move_entry_without_replacing(from, to);
        ASSERT_TRUE(moved.ok()) << entry.kind << ": " << moved.error();
        EXPECT_TRUE(moved.value()) << entry.kind;
        EXPECT_EQ(entry_kind_at(to), kind) << entry.kind;
        EXPECT_EQ(entry_kind_at(from), "none") << entry.kind;
        // Frees the destination so the next entry's move is not refused as a taken name.
        fs::remove(to);
    }
    EXPECT_EQ(read_bytes(elsewhere() / "target.json"), "target text");

    // A regular file keeps its bytes, even those that are not text, and its
    // permission bits.
    write_bytes(from, "\xFF\xFE half a year");
    // The copy is checked for 0640, so the move carries permission bits as well as bytes.
    fs::permissions(from, static_cast<fs::perms>(0640));
    ASSERT_TRUE(move_entry_without_replacing(from, to).value());
    EXPECT_EQ(read_bytes(to), "\xFF\xFE half a year");
    EXPECT_EQ(permissions_of(to), 0640u);
    EXPECT_EQ(entry_kind_at(from), "none");

    // A name taken is never replaced.
    write_bytes(from, "new");
    const auto taken = move_entry_without_replacing(from, to);
    ASSERT_TRUE(taken.ok()) << taken.error();
    // A taken name is no error: the call succeeds with false and leaves both files as they were.
    EXPECT_FALSE(taken.value());
    EXPECT_EQ(read_bytes(from), "new");
    EXPECT_EQ(read_bytes(to), "\xFF\xFE half a year");
}

}  // namespace
}  // namespace slantfors
