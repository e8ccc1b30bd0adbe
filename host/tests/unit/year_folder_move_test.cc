/*
 * Tests which names count as year files and the move_year_folder command. The command copies every
 * year file from the current year folder into a named folder, then answers with the years copied
 * and the folder they came from. It never switches the year folder itself: settings and old files
 * stay as they were, whether it succeeds or refuses. A conflicting file, an unreadable source or a
 * failed copy refuses the whole move, and any copies already made are taken back.
 */
#include "app/year_folder_move.hh"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <nlohmann/json.hpp>

#include "app/commands.hh"
#include "app/storage.hh"
#include "app/year_folder.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;
using nlohmann::json;

namespace slantfors {
namespace {

// Only slantfors-, plain digits and .json count: no sign, no leading zero except 0 itself and
// nothing added. The number must fit 32 bits, so 4294967295 passes and one more does not.
TEST(YearFileName, OnlyTheNameTheAppWritesIsAYear) {
    const struct {
        const char* name;
        std::optional<std::uint32_t> year;
    } cases[] = {
        {"slantfors-2026.json", 2026},
        {"slantfors-0.json", 0},
        {"slantfors-4294967295.json", 4294967295u},
        {"slantfors-4294967296.json", std::nullopt},
        {"slantfors-02026.json", std::nullopt},
        {"slantfors-+2026.json", std::nullopt},
        {"slantfors-.json", std::nullopt},
        {"slantfors-2026 (1).json", std::nullopt},
        {"slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json", std::nullopt},
        {"slantfors-2026.json.unreadable-20261216T115229Z", std::nullopt},
        {".slantfors-2026.json.tmp-abc123", std::nullopt},
        {"settings.json", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(year_of_file_name(c.name), c.year) << c.name;
}

class YearFolderMoveTest : public test_support::TempHomeTest {
  protected:
    // Two years and a settings file are saved first, and the settings bytes are kept, so each test
    // can check later that nothing changed.
    void SetUp() override {
        TempHomeTest::SetUp();
        m_to = elsewhere() / "share";
        fs::create_directories(m_to);
        ASSERT_TRUE(save_settings(R"({"theme":"light"})").ok());
        ASSERT_TRUE(save_data(2025, R"({"year":2025})").ok());
        ASSERT_TRUE(save_data(2026, R"({"year":2026,"note":"Å"})").ok());
        m_settings_before = read_bytes(expected_settings_file());
    }
    const fs::path& to() const { return m_to; }
    fs::path data(const std::string& name) const { return expected_data_folder() / name; }

    // Runs the command as the page calls it, with the target given as text.
    static CommandOutcome move_to(const fs::path& folder) {
        return run_command("move_year_folder", {{"to", folder.string()}});
    }
    // Nothing switched: the settings as they were, the years where they were.
    void expect_nothing_switched() const {
        EXPECT_EQ(read_bytes(expected_settings_file()), m_settings_before);
        // year_dir still resolves to the data folder, so the year folder was not switched.
        EXPECT_EQ(year_dir().value(), expected_data_folder());
        EXPECT_EQ(read_bytes(data("slantfors-2025.json")), R"({"year":2025})");
        EXPECT_EQ(read_bytes(data("slantfors-2026.json")), R"({"year":2026,"note":"Å"})");
    }

  private:
    fs::path m_to;
    std::string m_settings_before;
};

TEST_F(YearFolderMoveTest, CopiesEveryYearFileAndLeavesTheOldOnes) {
    // Not years: left where they are.
    write_bytes(data("slantfors-2026 (1).json"), "{}");
    write_bytes(data("slantfors-2024.json.unreadable-20261216T115229Z"), "{");
    // The copy is checked for 0640, so permissions travel with the bytes.
    fs::permissions(data("slantfors-2025.json"), static_cast<fs::perms>(0640));

    const CommandOutcome moved = move_to(to());
    ASSERT_TRUE(moved.ok) << moved.error;
    // Years come back in ascending order, and from names the folder they were copied from.
    EXPECT_EQ(moved.value,
              json({{"years", {2025, 2026}}, {"from", expected_data_folder().string()}}));
    EXPECT_EQ(names_in(to()),
              (std::vector<std::string>{"slantfors-2025.json", "slantfors-2026.json"}));
    EXPECT_EQ(read_bytes(to() / "slantfors-2026.json"), R"({"year":2026,"note":"Å"})");
    EXPECT_EQ(permissions_of(to() / "slantfors-2025.json"), 0640u);
    // The switch is the page's, once it has the answer.
    expect_nothing_switched();
}

// A computer joining a shared folder finds its years there already.
TEST_F(YearFolderMoveTest, SameBytesAlreadyThereCountAndStayUntouched) {
    write_bytes(to() / "slantfors-2026.json", R"({"year":2026,"note":"Å"})");
    // An identical file already there counts as copied but is not rewritten, so its time stays the
    // same.
    const auto before = fs::last_write_time(to() / "slantfors-2026.json");
    const CommandOutcome moved = move_to(to());
    ASSERT_TRUE(moved.ok) << moved.error;
    EXPECT_EQ(moved.value["years"], json({2025, 2026}));
    EXPECT_EQ(fs::last_write_time(to() / "slantfors-2026.json"), before);
}

TEST_F(YearFolderMoveTest, DifferentYearAlreadyThereRefusesTheWholeMove) {
    write_bytes(to() / "slantfors-2026.json", R"({"year":2026,"other":"computer"})");
    // One differing file refuses everything before any copy, so 2025 is not copied either.
    const CommandOutcome moved = move_to(to());
    ASSERT_FALSE(moved.ok);
    EXPECT_EQ(moved.error, "slantfors-2026.json finns redan i " + to().string() +
                               " med annat innehåll; inga årsfiler kopierades");
    EXPECT_EQ(names_in(to()), std::vector<std::string>{"slantfors-2026.json"});
    EXPECT_EQ(read_bytes(to() / "slantfors-2026.json"), R"({"year":2026,"other":"computer"})");
    expect_nothing_switched();
}

// Every refusal leaves both folders and the settings as they were. /proc
// takes no new file even from root.
TEST_F(YearFolderMoveTest, RefusalsSwitchNothing) {
    fs::create_directories(data("slantfors-2024.json"));
    const struct {
        fs::path to;
        std::string error;
        bool blocked_source;
    } cases[] = {
        {elsewhere() / "gone", "årsmappen " + (elsewhere() / "gone").string() + " finns inte",
         false},
        {expected_data_folder(), "årsfilerna ligger redan i " + expected_data_folder().string(),
         false},
        {to(), "slantfors-2024.json kunde inte läsas: det är ingen vanlig fil", true},
        {"/proc", "slantfors-2025.json kunde inte kopieras: ", false},
    };
    for (const auto& c : cases) {
        // A folder named as the 2024 year file is there only for the case that expects it, so each
        // other refusal is reached for its own reason.
        if (!c.blocked_source) fs::remove(data("slantfors-2024.json"));
        if (c.blocked_source) fs::create_directories(data("slantfors-2024.json"));
        const CommandOutcome moved = move_to(c.to);
        ASSERT_FALSE(moved.ok) << c.to;
        // Uses starts_with because the system's reason follows the prefix in the /proc case.
        EXPECT_TRUE(moved.error.starts_with(c.error)) << moved.error;
        expect_nothing_switched();
    }
    // After every refusal the target is still empty.
    EXPECT_TRUE(names_in(to()).empty());
}

TEST_F(YearFolderMoveTest, ReadOnlyTargetSwitchesNothing) {
    // Root ignores permission bits, so the refusal would not happen.
    SKIP_WHEN_ROOT();
    fs::permissions(to(), static_cast<fs::perms>(0555));
    const CommandOutcome moved = move_to(to());
    // Permissions are restored before any assertion can end the test, so the folder can still be
    // removed.
    fs::permissions(to(), static_cast<fs::perms>(0755));
    ASSERT_FALSE(moved.ok);
    EXPECT_EQ(moved.error, "slantfors-2025.json kunde inte kopieras: behörighet saknas (fel 13)");
    EXPECT_TRUE(names_in(to()).empty());
    expect_nothing_switched();
}

// The first year lands, the second finds the disk full: the first is taken back.
TEST_F(YearFolderMoveTest, CopyThatFailsHalfWayTakesBackWhatItMade) {
    if (!running_as_root()) GTEST_SKIP() << "mounting a filesystem needs root";
    // A 64 KiB tmpfs over the target takes 2025, then runs out of space on the 102402-byte 2026
    // copied after it.
    ASSERT_EQ(::mount("tmpfs", to().c_str(), "tmpfs", 0, "size=64k"), 0);
    struct Unmount {
        fs::path point;
        // The detached unmount runs in a destructor, so the target is freed even when an assertion
        // returns early.
        ~Unmount() { ::umount2(point.c_str(), MNT_DETACH); }
    } unmount{to()};
    ASSERT_TRUE(save_data(2026, "{" + std::string(100 * 1024, ' ') + "}").ok());
    const std::string settings_before = read_bytes(expected_settings_file());
    const CommandOutcome moved = move_to(to());
    ASSERT_FALSE(moved.ok);
    EXPECT_TRUE(moved.error.starts_with("slantfors-2026.json kunde inte kopieras: "))
        << moved.error;
    // The 2025 copy that did land is removed again.
    EXPECT_TRUE(names_in(to()).empty());
    EXPECT_EQ(read_bytes(expected_settings_file()), settings_before);
    EXPECT_EQ(year_dir().value(), expected_data_folder());
}

TEST_F(YearFolderMoveTest, MovesFromTheNamedFolderItself) {
    const fs::path first = elsewhere() / "first";
    fs::create_directories(first);
    write_bytes(first / "slantfors-2030.json", "{}");
    // With year_path set, the move copies from that folder rather than the data folder.
    ASSERT_TRUE(save_settings(json({{"year_path", first.string()}}).dump()).ok());
    const CommandOutcome moved = move_to(to());
    ASSERT_TRUE(moved.ok) << moved.error;
    EXPECT_EQ(moved.value, json({{"years", {2030}}, {"from", first.string()}}));

    ASSERT_TRUE(
        save_settings(json({{"year_path", (elsewhere() / "unplugged").string()}}).dump()).ok());
    const CommandOutcome refused = move_to(to());
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "årsmappen " + (elsewhere() / "unplugged").string() + " finns inte");
}

TEST_F(YearFolderMoveTest, ArgumentIsChecked) {
    EXPECT_EQ(run_command("move_year_folder", json::object()).error,
              "argumentet `to` saknas för kommandot `move_year_folder`");
    EXPECT_EQ(run_command("move_year_folder", {{"to", 5}}).error,
              "felaktigt argument `to` för kommandot `move_year_folder`: en text väntades");
    // A target with a NUL inside its 7 bytes is refused too.
    EXPECT_FALSE(run_command("move_year_folder", {{"to", std::string("/tmp\0/x", 7)}}).ok);
}

}  // namespace
}  // namespace slantfors
