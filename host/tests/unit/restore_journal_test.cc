#include "app/restore_journal.hh"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "app/restore.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using Years = std::map<std::string, std::string>;

// Two years on this machine; the backup holds both, newer, and a third.
const Years kOld = {{"slantfors-2021.json", "old 2021"}, {"slantfors-2022.json", "old 2022"}};
const Years kNew = {{"slantfors-2021.json", "new 2021"},
                    {"slantfors-2022.json", "new 2022"},
                    {"slantfors-2023.json", "new 2023"}};

class RestoreJournalTest : public test_support::TempHomeTest {
  protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        fs::create_directories(backup());
        for (const auto& [name, text] : kNew) write_bytes(backup() / name, text);
        start_over();
    }
    // The data folder as it was before any restore.
    void start_over() {
        fs::remove_all(expected_data_folder());
        fs::create_directories(expected_data_folder());
        for (const auto& [name, text] : kOld) write_bytes(expected_data_folder() / name, text);
    }
    fs::path backup() const { return elsewhere() / "Slantfors Backup"; }

    // Every entry of the data folder, hidden ones included, with its text.
    Years data_folder() const {
        Years years;
        for (const std::string& name : names_in(expected_data_folder())) {
            years[name] = read_bytes(expected_data_folder() / name);
        }
        return years;
    }

    std::vector<fs::path> prepared_files() const {
        std::vector<fs::path> found;
        for (const std::string& name : names_in(expected_data_folder())) {
            if (name.find(".tmp-") != std::string::npos)
                found.push_back(expected_data_folder() / name);
        }
        return found;
    }

    // A restore stopped after `renames`, as a crash there would leave it.
    void restore_stopped_after(std::size_t renames) {
        restore_from_backup(elsewhere().string(),
                            [renames](std::size_t done) { return done < renames; });
    }
};

// Stopped after any number of renames, the next start ends the restore: with
// every new file still there it is finished, all new, and nothing of the
// journal or the kept originals is left.
TEST_F(RestoreJournalTest, AStopAfterAnyRenameIsFinishedAtTheNextStart) {
    for (const std::size_t renames : {1u, 2u, 3u}) {
        start_over();
        restore_stopped_after(renames);
        EXPECT_NE(data_folder(), kNew) << "stopped after " << renames << ": still half-way";
        EXPECT_EQ(finish_interrupted_restore(), "an interrupted restore was finished");
        EXPECT_EQ(data_folder(), kNew) << "stopped after " << renames;
        EXPECT_EQ(finish_interrupted_restore(), std::nullopt) << "the journal is gone";
    }
}

// A new file lost before its rename (a disk error, a hand in the folder): the
// restore cannot be finished, so every replaced year comes back and the years
// it added go.
TEST_F(RestoreJournalTest, ALostNewFileTakesTheRestoreBack) {
    for (const std::size_t renames : {1u, 2u}) {
        start_over();
        restore_stopped_after(renames);
        const auto waiting = prepared_files();
        ASSERT_EQ(waiting.size(), 3 - renames);
        fs::remove(waiting.front());
        EXPECT_EQ(finish_interrupted_restore(), "an interrupted restore was taken back");
        EXPECT_EQ(data_folder(), kOld) << "stopped after " << renames;
    }
}

TEST_F(RestoreJournalTest, AWholeRestoreLeavesNoJournalBehind) {
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(restored.value(), 3u);
    EXPECT_EQ(data_folder(), kNew);
    EXPECT_EQ(finish_interrupted_restore(), std::nullopt);
}

TEST_F(RestoreJournalTest, ADamagedJournalIsRemovedAndChangesNoYear) {
    write_bytes(expected_data_folder() / std::string(kRestoreJournalName), "not a journal");
    EXPECT_EQ(finish_interrupted_restore(), "a damaged restore journal was removed");
    EXPECT_EQ(data_folder(), kOld);
}

// A kill, not a polite stop: the child restores and waits between two renames
// until it is killed; the parent then starts as the app would.
TEST_F(RestoreJournalTest, AKillBetweenTwoRenamesIsFinishedAtTheNextStart) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        restore_from_backup(elsewhere().string(), [&](std::size_t done) {
            if (done == 1) {
                (void)::write(ready[1], "x", 1);
                for (;;) ::pause();
            }
            return true;
        });
        ::_exit(0);
    }
    char mark = 0;
    ASSERT_EQ(::read(ready[0], &mark, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_NE(data_folder(), kNew);
    EXPECT_EQ(finish_interrupted_restore(), "an interrupted restore was finished");
    EXPECT_EQ(data_folder(), kNew);
}

}  // namespace
}  // namespace slantfors
