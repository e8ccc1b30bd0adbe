/*
 * Exercises a backup folder shared by two computers. save_data mirrors a year into the backup copy
 * slantfors-2026.json and records dated copies in a history folder. Before another computer's
 * backup copy is replaced, keep_others_backup_copy files it into that history. SharedBackupTest
 * simulates each computer by switching HOME and writing settings that name a common backup folder
 * and the computer's name; each year text names its writer in revision.computer. The tests check
 * which copies survive the history's spacing and thinning, how kept copies are named, and when
 * nothing is kept. They also check that status, version lists and restores reflect more than one
 * computer.
 */
#include "app/shared_backup.hh"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>

#include "app/backup_status.hh"
#include "app/last_mirrored.hh"
#include "app/seen_year_files.hh"
#include "app/storage.hh"
#include "app/year_versions.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// The year every test saves, matching the 2026 in the backup copy and history file names used
// below.
constexpr std::uint32_t kYear = 2026;

// Two computers on one backup folder: each its own HOME (so its own data folder)
// and its own name, as two apps on two machines would have.
class SharedBackupTest : public test_support::TempHomeTest {
  protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // use_computer writes elsewhere() as each computer's backup_path, and the tests expect the
        // backup copy and history inside this folder under it. This is what makes every computer
        // in a test share one backup.
        m_backup = elsewhere() / "Slantfors Backup";
    }
    const fs::path& backup() const { return m_backup; }
    // history_folder gives the dated-copies folder for kYear under the backup; the tests list and
    // read it to see what was kept.
    fs::path history() const { return history_folder(m_backup, kYear); }

    // Switches HOME to the computer's own; the first switch writes its settings.
    void use_computer(const std::string& name) {
        // Each computer's HOME lives under elsewhere(), so wiping elsewhere() between cases also
        // removes homes, settings and year files.
        const fs::path home = elsewhere() / ("home-" + name);
        ASSERT_EQ(::setenv("HOME", home.c_str(), 1), 0);
        const fs::path config = home / ".config" / "slantfors";
        // An existing settings file is left as it is, so switching back to a computer reuses its
        // first settings.
        if (fs::exists(config / "settings.json")) return;
        fs::create_directories(config);
        write_bytes(config / "settings.json", R"({"backup_path":")" + elsewhere().string() +
                                                  R"(","computer_name":")" + name + "\"}");
    }

    // What computer `name` saves: a year naming it as its writer.
    static std::string year_text(const std::string& name, int amount) {
        // For "A" and 111 this gives {"year":2026,"amount":111,"revision":{"computer":"A"}}, so
        // each save's text is distinct and names its writer.
        return R"({"year":2026,"amount":)" + std::to_string(amount) +
               R"(,"revision":{"computer":")" + name + "\"}}";
    }

    void save_on(const std::string& name, int amount) {
        use_computer(name);
        const auto saved = save_data(kYear, year_text(name, amount));
        ASSERT_TRUE(saved.ok()) << saved.error();
        // Every save here must reach the backup; any outcome other than written stops the test and
        // shows the report's reason.
        ASSERT_EQ(saved.value().outcome, BackupReport::Outcome::written) << saved.value().reason;
    }

    // The texts of the history's copies, sorted.
    std::vector<std::string> history_texts() const {
        std::vector<std::string> texts;
        for (const std::string& name : names_in(history())) {
            texts.push_back(read_bytes(history() / name));
        }
        // Sorting lets cases count occurrences of a year_text without depending on how the copies
        // were named.
        std::sort(texts.begin(), texts.end());
        return texts;
    }

  private:
    fs::path m_backup;
};

// One save in a case table: the computer whose HOME is used and the amount written into its year
// text.
struct Save {
    const char* computer;
    int amount;
};

// Each case runs its saves in order, switching HOME per save. It then checks that the backup copy
// is the last save, that each in_history save appears exactly once, and that each not_in_history
// save is absent. In the third case, A's three quick saves leave only 111, the first.
TEST_F(SharedBackupTest, NoComputersLastSaveIsLostToTheOther) {
    const struct {
        std::vector<Save> saves;
        std::vector<Save> in_history;  // every one of these, maybe more
        std::vector<Save> not_in_history;
        const char* why;
    } cases[] = {
        {{{"A", 111}, {"A", 112}, {"B", 222}},
         {{"A", 112}},
         {},
         "A's last kept although the spacing left it out"},
        {{{"A", 111}, {"B", 222}, {"A", 333}},
         {{"A", 111}, {"B", 222}},
         {},
         "each side's last kept when the other writes"},
        {{{"A", 111}, {"A", 112}, {"A", 113}},
         {{"A", 111}},
         {{"A", 112}, {"A", 113}},
         "a computer's own copies follow the spacing alone"},
        {{{"A", 111}, {"B", 222}, {"B", 223}, {"A", 333}},
         {{"A", 111}, {"B", 223}},
         {},
         "B's record follows its own saves: its last is what A finds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        for (const Save& save : c.saves) save_on(save.computer, save.amount);
        const Save& last = c.saves.back();
        EXPECT_EQ(read_bytes(backup() / "slantfors-2026.json"),
                  year_text(last.computer, last.amount))
            << "the last save is the backup copy";
        const auto texts = history_texts();
        for (const Save& kept : c.in_history) {
            EXPECT_EQ(std::count(texts.begin(), texts.end(), year_text(kept.computer, kept.amount)),
                      1)
                << kept.computer << " " << kept.amount;
        }
        for (const Save& gone : c.not_in_history) {
            EXPECT_EQ(std::count(texts.begin(), texts.end(), year_text(gone.computer, gone.amount)),
                      0)
                << gone.computer << " " << gone.amount;
        }
        // Wiping elsewhere() removes the backup and both homes, so the next case starts with no
        // history and no settings.
        fs::remove_all(elsewhere());
        fs::create_directories(elsewhere());
        // The next case starts both computers afresh: their year files went
        // with their homes, which a running app would take for a change.
        seen_year_files() = SeenYearFiles();
    }
}

// keep_others_backup_copy files the backup copy into the history under a name built from the
// copy's modification time, set here to kWritten with utime. When revision.computer is text, a
// file-safe form of it follows the time, so "Åsas dator" ends the name with -Asas-dator. A missing
// or non-text writer, or an unreadable copy, gives only the time stamp. The bytes are kept
// unchanged.
TEST_F(SharedBackupTest, KeptCopyIsNamedForItsWriterOrForNone) {
    const struct {
        std::string other_text;
        std::string name_ends;
        const char* why;
    } cases[] = {
        {year_text("Åsas dator", 1), "-Asas-dator.json", "revision.computer, file-safe"},
        {R"({"year":2026,"amount":2})", "-20261216-115229.json", "no revision: no computer part"},
        {R"({"year":2026,"revision":{"computer":7}})", "-20261216-115229.json",
         "a computer that is not text"},
        {"not JSON at all", "-20261216-115229.json", "a copy that does not read"},
    };
    // 2026-12-16 11:52:29 UTC: the copy's time is when it was written.
    constexpr UnixSeconds kWritten = 1797421949;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fs::create_directories(backup());
        write_bytes(backup() / "slantfors-2026.json", c.other_text);
        const struct utimbuf times { kWritten, kWritten };
        ASSERT_EQ(::utime((backup() / "slantfors-2026.json").c_str(), &times), 0);

        // The replacement "mine" differs from every backup copy, and now is an hour after
        // kWritten, so the name's stamp can only come from the copy's own time.
        ASSERT_TRUE(keep_others_backup_copy(backup(), kYear, "mine", kWritten + 3600).ok());
        const auto names = names_in(history());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(names[0].starts_with("slantfors-2026-20261216-115229")) << names[0];
        EXPECT_TRUE(names[0].ends_with(c.name_ends)) << names[0];
        EXPECT_EQ(read_bytes(history() / names[0]), c.other_text);
        // Removing the backup, history included, leaves exactly one new name for the next case to
        // find.
        fs::remove_all(backup());
    }
}

// Each case rebuilds an empty history and checks whether exactly one file is added. A copy is kept
// only when it exists as a file, differs from the replacement, is not what this computer last
// mirrored, and matches no dated copy byte for byte. Equal size alone is not a match.
TEST_F(SharedBackupTest, NothingIsKeptThatIsNotAnothersOrIsKeptAlready) {
    use_computer("A");
    fs::create_directories(history());
    const std::string kFolder = "<a folder, not a file>";
    const struct {
        const char* why;
        std::string backup_copy;  // empty: none
        std::string replacement;
        bool mirrored_by_me;
        std::string in_history;  // a dated copy already there; empty: none
        bool kept;
    } cases[] = {
        {"no backup copy", "", "new", false, "", false},
        {"what this computer last wrote", "old", "new", true, "", false},
        {"the same bytes as the replacement", "same", "same", false, "", false},
        {"byte for byte a dated copy", "old", "new", false, "old", false},
        {"a dated copy of the same size is not the same", "old", "new", false, "odd", true},
        {"another's, no record", "old", "new", false, "", true},
        {"a folder in the copy's place", kFolder, "new", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(backup());
        fs::create_directories(history());
        if (c.backup_copy == kFolder) {
            fs::create_directory(backup() / "slantfors-2026.json");
        } else if (!c.backup_copy.empty()) {
            write_bytes(backup() / "slantfors-2026.json", c.backup_copy);
        }
        // note_mirrored records what this computer last wrote to the backup. Rows not mirrored
        // here record other text, so the backup copy is not taken as this computer's own.
        note_mirrored(backup(), kYear, c.mirrored_by_me ? c.backup_copy : "something else");
        // The dated copy's bytes, not its name, decide whether the backup copy is already in the
        // history.
        if (!c.in_history.empty()) {
            write_bytes(history() / history_copy_name(kYear, 1700000000), c.in_history);
        }
        const auto before = names_in(history()).size();
        ASSERT_TRUE(keep_others_backup_copy(backup(), kYear, c.replacement, unix_now()).ok());
        EXPECT_EQ(names_in(history()).size(), before + (c.kept ? 1 : 0));
    }
}

// Replaced without being kept, the other computer's work would be gone.
TEST_F(SharedBackupTest, CopyThatCannotBeKeptIsNotReplaced) {
    save_on("A", 111);
    use_computer("B");
    fs::remove_all(backup() / "Historik");
    // A plain file at the history's path makes keeping A's copy impossible. B's save must then
    // leave the backup copy as A wrote it and report failed.
    write_bytes(backup() / "Historik", "a file where the history belongs");
    const auto saved = save_data(kYear, year_text("B", 222));
    // save_data itself succeeds because the year's own file is written; the backup failure shows
    // only in the report's outcome and reason.
    ASSERT_TRUE(saved.ok()) << saved.error() << ": the year file itself is saved";
    EXPECT_EQ(saved.value().outcome, BackupReport::Outcome::failed);
    EXPECT_TRUE(saved.value().reason.starts_with(
        "den andra datorns kopia kunde inte sparas i historiken: "))
        << saved.value().reason;
    EXPECT_EQ(read_bytes(backup() / "slantfors-2026.json"), year_text("A", 111));
}

// Two saves of one second from two computers, and a copy of one computer in a
// second it has a copy of already.
TEST_F(SharedBackupTest, CopiesOfOneSecondNeverReplaceEachOther) {
    constexpr UnixSeconds kNow = 1797421949;
    fs::create_directories(backup());
    const struct {
        const char* computer;
        const char* text;
        const char* name;
    } copies[] = {
        {"A", "a1", "slantfors-2026-20261216-115229-A.json"},
        {"B", "b1", "slantfors-2026-20261216-115229-B.json"},
        {"A", "a2", "slantfors-2026-20261216-115230-A.json"},
        {"", "x", "slantfors-2026-20261216-115229.json"},
    };
    // Names come from kNow's stamp plus the computer, so A and B in one second get distinct names.
    // A's second copy in that second takes the next second's stamp instead of overwriting, and an
    // empty computer gives a name with no computer part.
    for (const auto& copy : copies) {
        const auto kept = keep_in_history(backup(), kYear, copy.text, kNow, copy.computer);
        ASSERT_TRUE(kept.ok()) << kept.error();
        EXPECT_EQ(kept.value(), copy.name);
        EXPECT_EQ(read_bytes(history() / copy.name), copy.text);
    }
    // The spacing counts every computer's copies: within ten minutes, none more.
    ASSERT_TRUE(record_history(backup(), kYear, "c", kNow + 60, "C").ok());
    EXPECT_EQ(names_in(history()).size(), 4u);
}

// A week before kNow, A has copies three and two hours earlier and B one hour earlier. Recording
// A's copy at kNow thins that day to A's later copy and B's, dropping A's earlier one, so each
// computer's last copy of a day remains.
TEST_F(SharedBackupTest, EachComputersLastOfADayOutlivesTheThinning) {
    constexpr UnixSeconds kDay = 24 * 60 * 60;
    constexpr UnixSeconds kNow = 1797421949;
    fs::create_directories(history());
    // A week ago: A in the morning and at noon, B in the afternoon.
    const std::string a_morning = history_copy_name(kYear, kNow - 7 * kDay - 3600 * 3, "A");
    const std::string a_noon = history_copy_name(kYear, kNow - 7 * kDay - 3600 * 2, "A");
    const std::string b_later = history_copy_name(kYear, kNow - 7 * kDay - 3600, "B");
    for (const std::string& name : {a_morning, a_noon, b_later})
        write_bytes(history() / name, name);
    ASSERT_TRUE(record_history(backup(), kYear, "now", kNow, "A").ok());
    EXPECT_EQ(names_in(history()),
              (std::vector<std::string>{a_noon, b_later, history_copy_name(kYear, kNow, "A")}));
}

// Walks one backup through three states. With only A's copies, shared is false and the single
// version names A. Once B's text is written straight into the backup copy, A already sees it as
// shared. A's next save keeps B's copy, so the versions name A and B and both computers see the
// backup as shared.
TEST_F(SharedBackupTest, VersionsAndStatusTellTheComputers) {
    save_on("A", 111);
    EXPECT_FALSE(backup_status().shared) << "only A's own copies";
    auto versions = list_year_versions(kYear);
    ASSERT_TRUE(versions.ok()) << versions.error();
    ASSERT_EQ(versions.value().size(), 1u);
    EXPECT_EQ(versions.value()[0].computer, "A");

    // B wrote the backup copy, and no dated copy of its own yet.
    use_computer("B");
    write_bytes(backup() / "slantfors-2026.json", year_text("B", 222));
    use_computer("A");
    EXPECT_TRUE(backup_status().shared) << "the backup copy is not A's";

    save_on("A", 112);
    versions = list_year_versions(kYear);
    ASSERT_EQ(versions.value().size(), 2u);
    std::vector<std::string> computers;
    for (const HistoryCopy& version : versions.value()) computers.push_back(version.computer);
    std::sort(computers.begin(), computers.end());
    EXPECT_EQ(computers, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(backup_status().shared) << "a dated copy named for B";

    use_computer("B");
    EXPECT_TRUE(backup_status().shared) << "and B sees A's";
}

// A restore of a version replaces the backup copy too; another computer's copy
// there is kept like a save would keep it.
TEST_F(SharedBackupTest, RestoringAVersionKeepsAnothersBackupCopy) {
    // A saves twice, B overwrites the backup copy, then A restores the version holding 111. The
    // backup copy becomes 111, B's text is kept in the history, and so is A's 112, the year as it
    // stood before the restore.
    save_on("A", 111);
    const std::string first = names_in(history()).at(0);
    save_on("A", 112);
    use_computer("B");
    write_bytes(backup() / "slantfors-2026.json", year_text("B", 222));
    use_computer("A");
    const auto restored = restore_year_version(kYear, first);
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(read_bytes(backup() / "slantfors-2026.json"), year_text("A", 111));
    const auto texts = history_texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), year_text("B", 222)), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), year_text("A", 112)), 1)
        << "the year file as it was";
}

// fingerprint_of is pinned to an exact text for empty input. It must differ for texts that differ
// in one byte, and agree for a literal and a std::string with the same bytes.
TEST(LastMirrored, FingerprintTellsBytesApart) {
    EXPECT_EQ(fingerprint_of(""),
              "0:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_NE(fingerprint_of("111"), fingerprint_of("112"));
    EXPECT_EQ(fingerprint_of("111"), fingerprint_of(std::string("111")));
}

}  // namespace
}  // namespace slantfors
