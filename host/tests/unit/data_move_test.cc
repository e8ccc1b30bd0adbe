/*
 * Tests the one-time move of the app's files from an old folder below Library into separate data
 * and config folders. The fixture writes a Tree of relative names and contents into a folder, runs
 * move_old_data_folder at the fixed time kWhen, and reads folders back as Trees to compare whole.
 * An AfterMoveStep hook that returns false stops the move partway, as a crash would, leaving the
 * journal in the data folder; the next move must then finish or take back the work. Other tests
 * check data_dir, config_dir and the settings after a move, the text from data_move_news, and that
 * the journal round-trips and rejects damage.
 */
#include "app/data_move.hh"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "app/atomic_write.hh"
#include "app/data_move_journal.hh"
#include "app/data_move_news.hh"
#include "app/paths.hh"
#include "app/restore_journal.hh"
#include "app/storage.hh"
#include "app/year_folder.hh"
#include "special_entries.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;
using std::chrono::seconds;
using std::chrono::system_clock;

namespace slantfors {
namespace {

// Every move runs at this moment, so the stamp on kept names is known in advance; kStamp is this
// moment in the form those names carry.
const system_clock::time_point kWhen{seconds{1797421949}};  // 2026-12-16 11:52:29 UTC
constexpr const char* kStamp = "20261216T115229Z";

// Relative path → content; a link as "-> <target>", other entries by their kind.
using Tree = std::map<std::string, std::string>;

// What an earlier version leaves in its folder after a while of use.
const Tree kData = {
    {"slantfors-2025.json", R"({"year":2025})"},
    {"slantfors-2026.json", R"({"year":2026,"note":"Å"})"},
    {".backup-drive.json", R"({"/media/usb":{"uuid":"x"}})"},
    {".backup-mirrored.json", R"({"2026":"abc"})"},
    {"Revisioner/2026/0123456789abcdef.json", R"({"year":2026,"rev":1})"},
    {"Konfliktkopior/2026/slantfors-2026.sync-conflict-20261201-101500-ABC.json", "{}"},
    {"Undanlagt/2026/slantfors-2026.json-20261201T101500Z", "{broken"},
};
// Both names end in the config folder after a move, the stamped unreadable copy along with
// settings.json.
const Tree kSettings = {
    {"settings.json", R"({"backup_path":"/media/usb","theme":"dark"})"},
    {"settings.json.unreadable-20261201T101500Z", "{\"theme\":"},
};

// On a name found in both, the entry from a wins, since insert leaves keys already present.
Tree both(const Tree& a, const Tree& b) {
    Tree all = a;
    all.insert(b.begin(), b.end());
    return all;
}

class DataMoveTest : public test_support::TempHomeTest {
  protected:
    fs::path old_folder() const { return old_data_folder(); }
    // It sits inside the new data folder, which is why the crash test counts one entry more there
    // than kData has.
    fs::path journal() const { return expected_data_folder() / ".data-move-journal"; }

    // Parent folders are made first, so names with slashes land at their depth.
    static void put(const fs::path& folder, const Tree& tree) {
        for (const auto& [name, text] : tree) {
            fs::create_directories((folder / name).parent_path());
            write_bytes(folder / name, text);
        }
    }

    // Every entry below `folder` but folders; none when it is not there.
    static Tree tree_of(const fs::path& folder) {
        Tree tree;
        // The error_code overloads make a missing folder give an empty tree instead of throwing;
        // an error partway ends the walk early.
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            // Names relative to the root let trees read from different folders compare equal.
            const std::string name = it->path().lexically_relative(folder).string();
            const std::string kind = test_support::entry_kind_at(it->path());
            // Folders are left out, so an empty folder does not count; leftover folders are
            // checked with exists instead.
            if (kind == "folder") continue;
            if (kind == "file") {
                tree[name] = read_bytes(it->path());
            } else if (kind == "link") {
                // A link is read, not followed, so a moved link must keep the same target text.
                tree[name] = "-> " + fs::read_symlink(it->path()).string();
            } else {
                tree[name] = kind;
            }
        }
        return tree;
    }

    // With no hook given the move runs with no stop asked for.
    DataMove move(const AfterMoveStep& after = {}) { return move_old_data_folder(kWhen, after); }

    // The move is done: the files in their new places, nothing left behind.
    void expect_moved(const Tree& data, const Tree& settings) {
        EXPECT_EQ(tree_of(expected_data_folder()), data);
        EXPECT_EQ(tree_of(expected_config_folder()), settings);
        EXPECT_FALSE(fs::exists(journal()));
        // Library held only the old folder here, so the whole of it must be gone once the move
        // empties it.
        EXPECT_FALSE(fs::exists(home() / "Library")) << "emptied and removed";
        // After a move the app's paths must answer the new folders.
        EXPECT_EQ(data_dir(), expected_data_folder());
        EXPECT_EQ(config_dir(), expected_config_folder());
    }
};

// Nothing to move: no news, and an empty old folder does not linger.
TEST_F(DataMoveTest, NothingToMove) {
    const struct {
        const char* why;
        std::vector<std::string> folders;  // made below HOME before the start
        Tree files;                        // put below HOME
        bool library_stays;
    } cases[] = {
        {"a first start ever", {}, {}, false},
        {"an empty old folder",
         {"Library/Application Support/Slantfors/Revisioner/2026"},
         {},
         false},
        {"Library holds another program's files",
         {"Library/Application Support/Slantfors"},
         {{"Library/Preferences/other.plist", "x"}},
         true},
        {"a file where the old folder would be",
         {},
         {{"Library/Application Support/Slantfors", "x"}},
         true},
    };
    for (const auto& c : cases) {
        for (const std::string& folder : c.folders) fs::create_directories(home() / folder);
        put(home(), c.files);
        const DataMove moved = move();
        // None of these cases holds a single file in the old folder, so each must report nothing.
        EXPECT_EQ(moved.outcome, DataMove::Outcome::nothing) << c.why;
        EXPECT_FALSE(data_move_news(moved).has_value()) << c.why;
        EXPECT_TRUE(tree_of(expected_data_folder()).empty()) << c.why;
        EXPECT_FALSE(fs::exists(journal())) << c.why;
        // Library is removed only when it held nothing but an empty old folder; another program's
        // file, or a plain file in the old folder's place, keeps it.
        EXPECT_EQ(fs::exists(home() / "Library"), c.library_stays) << c.why;
        // The files were put relative to HOME but tree_of reads below Library, so each name is
        // made relative to Library to compare.
        Tree below_library;
        for (const auto& [name, text] : c.files) {
            below_library[fs::path(name).lexically_relative("Library").string()] = text;
        }
        EXPECT_EQ(tree_of(home() / "Library"), below_library) << c.why << ": left alone";
        EXPECT_EQ(data_dir(), expected_data_folder()) << c.why;
        // All cases share one home, so what one case made is cleared before the next.
        fs::remove_all(home() / "Library");
    }
}

TEST_F(DataMoveTest, MovesTheWholeFolderOnceAndTellsWhere) {
    put(old_folder(), both(kData, kSettings));
    const fs::path year = old_folder() / "slantfors-2026.json";
    // A private mode and an old modification time are set so the copy can be shown to keep both.
    ASSERT_EQ(::chmod(year.c_str(), 0600), 0);
    const timespec long_ago[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, year.c_str(), long_ago, 0), 0);
    // Set aside, as a save does with a link or a FIFO where a year file belongs.
    const fs::path set_aside = old_folder() / "Undanlagt" / "2025";
    fs::create_directories(set_aside);
    fs::create_symlink("/media/usb/slantfors-2025.json", set_aside / "link");
    // A link and a FIFO test entries that are not plain files, which a copy by reading contents
    // could not carry.
    ASSERT_EQ(::mkfifo((set_aside / "fifo").c_str(), 0600), 0);

    const DataMove moved = move();
    ASSERT_EQ(moved.outcome, DataMove::Outcome::moved) << moved.problem;
    // Counts every entry that is not a folder: seven data files, two settings files, the link and
    // the FIFO, 7 + 2 + 2 = 11.
    EXPECT_EQ(moved.entries, kData.size() + kSettings.size() + 2);
    EXPECT_TRUE(moved.kept.empty());
    Tree data = kData;
    data["Undanlagt/2025/link"] = "-> /media/usb/slantfors-2025.json";
    data["Undanlagt/2025/fifo"] = "fifo";
    expect_moved(data, kSettings);
    const fs::path copy = expected_data_folder() / "slantfors-2026.json";
    EXPECT_EQ(permissions_of(copy), 0600u);
    struct stat info {};
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1700000000) << "a history's dates come from here";

    // The app reads them from there, and is told once.
    EXPECT_EQ(load_data(2026).value(), kData.at("slantfors-2026.json"));
    EXPECT_EQ(load_settings().value(), kSettings.at("settings.json"));
    const auto news = data_move_news(moved);
    ASSERT_TRUE(news.has_value());
    EXPECT_FALSE(news->problem);
    // The settings sentence follows the files sentence because settings.json moved in this run.
    EXPECT_EQ(news->text, "Dina filer har flyttats till " + expected_data_folder().string() +
                              ". Inställningarna ligger nu i " + expected_config_folder().string() +
                              ".");

    // With the old folder gone, a second start finds nothing and leaves the new folders as they
    // are.
    const DataMove again = move();
    EXPECT_EQ(again.outcome, DataMove::Outcome::nothing) << "the next start moves nothing";
    expect_moved(data, kSettings);
}

// Other folders named by the variables take the files the same way.
TEST_F(DataMoveTest, GoesWhereTheVariablesSay) {
    ::setenv("XDG_DATA_HOME", (elsewhere() / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (elsewhere() / "config").c_str(), 1);
    put(old_folder(), both(kData, kSettings));
    // The variables are read at the move, so setting them beforehand is enough to send files to
    // the other folders.
    ASSERT_EQ(move().outcome, DataMove::Outcome::moved);
    EXPECT_EQ(tree_of(elsewhere() / "data" / "slantfors"), kData);
    EXPECT_EQ(tree_of(elsewhere() / "config" / "slantfors"), kSettings);
    EXPECT_FALSE(fs::exists(old_folder()));
}

// A crash after `done` steps of one kind; the next start ends in one state.
TEST_F(DataMoveTest, ACrashHalfWayIsTakenBackOrFinishedAtTheNextStart) {
    const Tree all = both(kData, kSettings);
    // n is 9 here, seven data and two settings entries, so the cases stop after the first, the
    // middle, the last but one and the last step.
    const std::size_t n = all.size();
    const struct {
        MoveStep step;
        std::size_t done;
    } cases[] = {
        {MoveStep::copied, 1},  {MoveStep::copied, n / 2}, {MoveStep::copied, n - 1},
        {MoveStep::copied, n},  {MoveStep::removed, 1},    {MoveStep::removed, n / 2},
        {MoveStep::removed, n},
    };
    for (const auto& c : cases) {
        const std::string why = std::string(c.step == MoveStep::copied ? "copied " : "removed ") +
                                std::to_string(c.done) + " of " + std::to_string(n);
        put(old_folder(), all);
        // Returning false exactly at the chosen step and count stops the move there and leaves the
        // journal.
        move([&](MoveStep step, std::size_t done) { return !(step == c.step && done == c.done); });
        ASSERT_TRUE(fs::exists(journal())) << why;
        // While copying, nothing old is gone; once removing has begun, every copy stands in the
        // new folder, and the data folder holds kData.size() + 1 entries counting the journal.
        if (c.step == MoveStep::copied) {
            EXPECT_EQ(tree_of(old_folder()), all) << why << ": nothing old is gone yet";
        } else {
            EXPECT_EQ(tree_of(expected_data_folder()).size(), kData.size() + 1)
                << why << ": every copy is in place (and the journal)";
        }
        // Whether the journal says copying or removing, the second start must end in the same
        // finished state.
        const DataMove moved = move();
        EXPECT_EQ(moved.outcome, DataMove::Outcome::moved) << why << ": " << moved.problem;
        EXPECT_TRUE(moved.kept.empty()) << why;
        expect_moved(kData, kSettings);
        // Cleared because each case fills the old folder again from the start.
        fs::remove_all(expected_data_folder());
        fs::remove_all(expected_config_folder());
    }
}

// The new place had files of those names already: they stay as they are, and
// the old ones go in beside them. Identical ones are simply there.
TEST_F(DataMoveTest, ADifferentFileOfTheSameNameIsKeptBesideNeverReplaced) {
    put(old_folder(), both(kData, kSettings));
    const std::string kept_name = std::string("slantfors-2026.json.kept-") + kStamp;
    // The 2025 file is identical to the old one, so it is simply there; the 2026 file differs and
    // is kept.
    put(expected_data_folder(), {{"slantfors-2025.json", kData.at("slantfors-2025.json")},
                                 {"slantfors-2026.json", R"({"year":2026,"newer":true})"},
                                 {kept_name, "kept by an earlier move"}});
    put(expected_config_folder(), {{"settings.json", R"({"theme":"light"})"}});

    const DataMove moved = move();
    ASSERT_EQ(moved.outcome, DataMove::Outcome::moved) << moved.problem;
    Tree data = kData;
    data["slantfors-2026.json"] = R"({"year":2026,"newer":true})";
    data[kept_name] = "kept by an earlier move";
    // The stamped kept name is already taken, so the old 2026 file goes in with -1 after it.
    data[kept_name + "-1"] = kData.at("slantfors-2026.json");
    Tree settings = kSettings;
    settings["settings.json"] = R"({"theme":"light"})";
    settings[std::string("settings.json.kept-") + kStamp] = kSettings.at("settings.json");
    expect_moved(data, settings);
    // The settings copy is listed first, and the names are full paths into the folders they went
    // to.
    EXPECT_EQ(moved.kept, (std::vector<fs::path>{expected_config_folder() /
                                                     ("settings.json.kept-" + std::string(kStamp)),
                                                 expected_data_folder() / (kept_name + "-1")}));
    const auto news = data_move_news(moved);
    ASSERT_TRUE(news.has_value());
    // The news counts the two kept files and names each relative to its folder.
    EXPECT_NE(news->text.find("2 filer fanns redan där med annat innehåll; de gamla ligger "
                              "bredvid: settings.json.kept-" +
                              std::string(kStamp) + ", " + kept_name + "-1."),
              std::string::npos)
        << news->text;
}

// Taken back whole, the next start puts the old file beside the new one once.
TEST_F(DataMoveTest, ACrashAfterAKeptCopyLeavesOnlyOneKeptCopy) {
    put(old_folder(), kData);
    put(expected_data_folder(), {{"slantfors-2025.json", "other"}});
    // Stopped after the last copy, the kept one among them.
    move([](MoveStep, std::size_t done) { return done < kData.size(); });
    // Had the first run's kept copy been left, this run would find the stamped name taken and add
    // a -1 copy; the expected tree has only one.
    ASSERT_EQ(move().outcome, DataMove::Outcome::moved);
    Tree data = kData;
    data["slantfors-2025.json"] = "other";
    data[std::string("slantfors-2025.json.kept-") + kStamp] = kData.at("slantfors-2025.json");
    expect_moved(data, {});
}

// Copies that could be made but never removed would leave two of everything:
// nothing moves, and the run goes on in the old folder as before.
TEST_F(DataMoveTest, ReadOnlyOldFolderMovesNothingAndTheRunStaysThere) {
    SKIP_WHEN_ROOT();
    // Once the old folder itself is locked, once only a folder deep inside it.
    for (const std::string locked : {"", "Revisioner/2026"}) {
        put(old_folder(), both(kData, kSettings));
        const fs::path folder = locked.empty() ? old_folder() : old_folder() / locked;
        // Read and enter rights stay, so files can be read and copied, but nothing inside can be
        // removed.
        fs::permissions(folder, static_cast<fs::perms>(0555));
        const DataMove moved = move();
        // Rights are given back before any assertion, so a failing check still lets the cleanup
        // below remove the folder.
        fs::permissions(folder, static_cast<fs::perms>(0755));
        EXPECT_EQ(moved.outcome, DataMove::Outcome::failed) << locked;
        // The message names the locked folder and the system error number for missing permission.
        EXPECT_EQ(moved.problem,
                  "mappen " + folder.string() + " kan inte ändras: behörighet saknas (fel 13)")
            << locked;
        EXPECT_EQ(tree_of(old_folder()), both(kData, kSettings)) << locked;
        EXPECT_TRUE(tree_of(expected_data_folder()).empty()) << locked;
        EXPECT_TRUE(tree_of(expected_config_folder()).empty()) << locked;
        // After the failure the app keeps working from the old folder, and the settings and year
        // files still load from it.
        EXPECT_EQ(data_dir(), old_folder()) << locked;
        EXPECT_EQ(load_settings().value(), kSettings.at("settings.json")) << locked;
        EXPECT_EQ(load_data(2025).value(), kData.at("slantfors-2025.json")) << locked;
        const auto news = data_move_news(moved);
        ASSERT_TRUE(news.has_value());
        EXPECT_TRUE(news->problem);
        // Turned off so the next case starts with the normal data folder.
        stay_in_old_data_dir(false);
        fs::remove_all(old_folder());
    }
}

// A copy that cannot be made takes back those made before it.
TEST_F(DataMoveTest, NewPlaceThatTakesNoFileMovesNothing) {
    put(old_folder(), both(kData, kSettings));
    // A file named Revisioner stands where the copies into Revisioner/2026 need a folder, so that
    // copy cannot be made.
    put(expected_data_folder(), {{"Revisioner", "a file where a folder belongs"}});
    const DataMove moved = move();
    EXPECT_EQ(moved.outcome, DataMove::Outcome::failed);
    EXPECT_NE(moved.problem.find("kunde inte kopieras"), std::string::npos) << moved.problem;
    EXPECT_EQ(tree_of(old_folder()), both(kData, kSettings));
    // The blocking file is left as it was, and every copy made before the failure is gone again.
    EXPECT_EQ(tree_of(expected_data_folder()),
              (Tree{{"Revisioner", "a file where a folder belongs"}}));
    EXPECT_TRUE(tree_of(expected_config_folder()).empty());
    EXPECT_EQ(data_dir(), old_folder());
}

// A year or backup folder the settings name inside the old folder moved along.
TEST_F(DataMoveTest, FoldersTheSettingsNameInsideTheOldFolderAreNamedWhereTheyWent) {
    put(old_folder(), kData);
    // Both paths point inside the old folder, one at it and one below it.
    put(old_folder(),
        {{"settings.json", R"({"year_path":")" + old_folder().string() + R"(","backup_path":")" +
                               (old_folder() / "usb").string() + R"("})"}});
    ASSERT_EQ(move().outcome, DataMove::Outcome::moved);
    // Compared byte for byte, so the rewritten settings keep the key order and form, with only the
    // paths changed.
    EXPECT_EQ(read_bytes(expected_settings_file()),
              R"({"year_path":")" + expected_data_folder().string() + R"(","backup_path":")" +
                  (expected_data_folder() / "usb").string() + R"("})");
    EXPECT_EQ(year_dir().value(), expected_data_folder());
}

// A restore an earlier version left half-done is ended in the old folder first.
TEST_F(DataMoveTest, AnInterruptedRestoreIsEndedBeforeTheMove) {
    put(old_folder(), {{"slantfors-2021.json", "old 2021"}, {"slantfors-2022.json", "old 2022"}});
    // The restore is set up while the app works from the old folder, then the setting is turned
    // off before the move.
    stay_in_old_data_dir(true);
    std::vector<PreparedFile> prepared;
    for (const char* name : {"slantfors-2021.json", "slantfors-2022.json"}) {
        prepared.push_back(prepare_file(old_folder() / name, std::string("new ") + name).value());
    }
    ASSERT_TRUE(
        place_all_or_nothing(prepared, [](std::size_t renamed) { return renamed < 1; }).ok());
    stay_in_old_data_dir(false);
    ASSERT_EQ(move().outcome, DataMove::Outcome::moved);
    // Both files arrive new, so the restore was finished before anything was copied.
    expect_moved({{"slantfors-2021.json", "new slantfors-2021.json"},
                  {"slantfors-2022.json", "new slantfors-2022.json"}},
                 {});
}

TEST(DataMoveJournal, RoundTripsAndRefusesDamage) {
    const DataMoveJournal journal{
        DataMoveJournal::Phase::removing,
        {{"/old/slantfors-2026.json", "/new/slantfors-2026.json", PlannedCopy::How::write},
         {"/old/settings.json", "/config/settings.json.kept-1", PlannedCopy::How::kept},
         {"/old/a\xFF b", "/new/a\xFF b", PlannedCopy::How::there}}};
    const std::string text = data_move_journal_text(journal);
    const auto read = read_data_move_journal(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->phase, journal.phase);
    ASSERT_EQ(read->copies.size(), journal.copies.size());
    for (std::size_t i = 0; i < journal.copies.size(); ++i) {
        EXPECT_EQ(read->copies[i].source, journal.copies[i].source);
        EXPECT_EQ(read->copies[i].target, journal.copies[i].target);
        EXPECT_EQ(read->copies[i].how, journal.copies[i].how);
    }
    // A journal with no copies and a default phase is still readable.
    EXPECT_TRUE(read_data_move_journal(data_move_journal_text({})).has_value()) << "no copies";
    for (const std::string& damaged : {
             // The damaged forms: cut short, header's first character missing, an unknown phase,
             // an unknown kind of copy, and an empty source path.
             text.substr(0, text.size() - 1),  // cut short
             text.substr(1),                   // no header
             std::string("slantfors data move journal 1\nhalfway") + '\0',
             std::string("slantfors data move journal 1\ncopying") + '\0' + "/a" + '\0' + "/b" +
                 '\0' + "moved" + '\0',
             std::string("slantfors data move journal 1\ncopying") + '\0' + "" + '\0' + "/b" +
                 '\0' + "write" + '\0',
         }) {
        EXPECT_FALSE(read_data_move_journal(damaged).has_value()) << damaged;
    }
}

TEST(DataMoveNewsText, SaysWhatMovedAndWhatTheUserMustKnow) {
    // A finished move of three entries with no settings moved and nothing kept; each case below
    // changes one field of it.
    DataMove moved{DataMove::Outcome::moved,
                   "/h/Library/Application Support/Slantfors",
                   "/h/.local/share/slantfors",
                   "/h/.config/slantfors",
                   3,
                   false,
                   {},
                   {}};
    const struct {
        const char* why;
        DataMove move;
        std::optional<std::string> text;
        bool problem;
    } cases[] = {
        {"nothing", DataMove{}, std::nullopt, false},
        {"files only", moved, "Dina filer har flyttats till /h/.local/share/slantfors.", false},
        {"settings too",
         [&] {
             DataMove move = moved;
             move.settings_moved = true;
             return move;
         }(),
         "Dina filer har flyttats till /h/.local/share/slantfors. Inställningarna ligger nu i "
         "/h/.config/slantfors.",
         false},
        {"one kept beside",
         [&] {
             DataMove move = moved;
             move.kept = {"/h/.local/share/slantfors/Revisioner/2026/a.json.kept-1"};
             return move;
         }(),
         "Dina filer har flyttats till /h/.local/share/slantfors. En fil fanns redan där med "
         "annat innehåll; den gamla ligger bredvid: Revisioner/2026/a.json.kept-1.",
         false},
        {"old ones left",
         [&] {
             DataMove move = moved;
             move.problem = "/h/x kunde inte tas bort: behörighet saknas (fel 13)";
             return move;
         }(),
         "Dina filer har flyttats till /h/.local/share/slantfors. Den gamla /h/x kunde inte tas "
         "bort: behörighet saknas (fel 13); nästa start försöker igen.",
         false},
        {"failed",
         [&] {
             DataMove move = moved;
             move.outcome = DataMove::Outcome::failed;
             move.problem = "mappen /h/L kan inte ändras: behörighet saknas (fel 13)";
             return move;
         }(),
         "Dina filer kunde inte flyttas till /h/.local/share/slantfors: mappen /h/L kan inte "
         "ändras: behörighet saknas (fel 13). De används från /h/Library/Application "
         "Support/Slantfors tills vidare.",
         true},
    };
    for (const auto& c : cases) {
        const auto news = data_move_news(c.move);
        ASSERT_EQ(news.has_value(), c.text.has_value()) << c.why;
        if (!news) continue;
        EXPECT_EQ(news->text, *c.text) << c.why;
        EXPECT_EQ(news->problem, c.problem) << c.why;
    }
}

}  // namespace
}  // namespace slantfors
