/*
 * Tests kept copies: files beside a year's backup copy, named with a UTC stamp and an optional
 * clash number. kept_copy_order parses such a name into a comparable stamp and number.
 * keep_backup_copy copies the current backup copy to an unused name, never over an earlier one.
 * load_backup_copy returns the newest kept copy, else the backup copy, else the text "null".
 * save_with_backup writes settings and saves 2026, so a backup copy exists.
 */
#include "app/kept_copies.hh"

#include <gtest/gtest.h>

#include "app/storage.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

// 2026-12-16 11:52:29 UTC
const system_clock::time_point kWhen{seconds{1797421949}};
// kWhen in the stamp form the kept names use.
constexpr const char* kStamp = "20261216T115229Z";

class KeptCopiesTest : public test_support::TempHomeTest {
  protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_backup = elsewhere() / "Slantfors Backup";
    }
    const fs::path& backup() const { return m_backup; }
    // Names `elsewhere()` as the backup folder and saves `data` for 2026 there.
    void save_with_backup(const std::string& data) {
        ASSERT_TRUE(
            save_settings(R"({"theme":"dark","backup_path":")" + elsewhere().string() + "\"}")
                .ok());
        ASSERT_TRUE(save_data(2026, data).ok());
    }

  private:
    fs::path m_backup;
};

// Per the cases, only this year's names with a full stamp give an order. A clash number must start
// at 1, have no leading zero and fit its counter. Temporary names, other tags and extra suffixes
// give nothing.
TEST(KeptCopyOrder, OnlyTheYearsKeptCopiesHaveOne) {
    const struct {
        const char* name;
        std::optional<KeptCopyOrder> order;
    } cases[] = {
        {"slantfors-2026.json.kept-20261216T115229Z", KeptCopyOrder{kStamp, 0}},
        {"slantfors-2026.json.kept-20261216T115229Z-1", KeptCopyOrder{kStamp, 1}},
        {"slantfors-2026.json.kept-20261216T115229Z-12", KeptCopyOrder{kStamp, 12}},
        {"slantfors-2026.json", std::nullopt},
        {"slantfors-2025.json.kept-20261216T115229Z", std::nullopt},   // another year
        {"slantfors-20261.json.kept-20261216T115229Z", std::nullopt},  // another year, longer
        {"slantfors-2026.json.unreadable-20261216T115229Z", std::nullopt},
        {".slantfors-2026.json.kept-20261216T115229Z.tmp-a1b2c3", std::nullopt},
        {"slantfors-2026.json.kept-20261216T115229", std::nullopt},  // stamp cut short
        {"slantfors-2026.json.kept-2026121xT115229Z", std::nullopt},
        {"slantfors-2026.json.kept-20261216T115229Z-", std::nullopt},
        {"slantfors-2026.json.kept-20261216T115229Z-0", std::nullopt},  // no clash gives -0
        {"slantfors-2026.json.kept-20261216T115229Z-01", std::nullopt},
        {"slantfors-2026.json.kept-20261216T115229Z-1a", std::nullopt},
        {"slantfors-2026.json.kept-20261216T115229Z.json", std::nullopt},
        {"slantfors-2026.json.kept-20261216T115229Z-99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kept_copy_order(c.name, 2026), c.order) << c.name;
    }
}

TEST(KeptCopyOrder, NewerStampWinsThenHigherClash) {
    // The stamp is compared first, then the clash number by value, so -9 comes before -10, and any
    // clash of an earlier stamp comes before a later stamp.
    const auto order = [](const char* name) { return *kept_copy_order(name, 7); };
    EXPECT_LT(order("slantfors-7.json.kept-20261216T115229Z"),
              order("slantfors-7.json.kept-20261216T115229Z-1"));
    EXPECT_LT(order("slantfors-7.json.kept-20261216T115229Z-9"),
              order("slantfors-7.json.kept-20261216T115229Z-10"));
    EXPECT_LT(order("slantfors-7.json.kept-20261216T115229Z-10"),
              order("slantfors-7.json.kept-20261216T115230Z"));
    EXPECT_LT(order("slantfors-7.json.kept-20251231T235959Z-3"),
              order("slantfors-7.json.kept-20260101T000000Z"));
}

TEST_F(KeptCopiesTest, KeepsACopyOfTheYearsBackupBesideIt) {
    save_with_backup("last good");
    // Returns the full path of the new copy; the backup copy itself stays in place.
    const auto kept = keep_backup_copy(2026, kWhen);
    ASSERT_TRUE(kept.ok()) << kept.error();
    const fs::path expected = backup() / (std::string("slantfors-2026.json.kept-") + kStamp);
    ASSERT_TRUE(kept.value().has_value());
    EXPECT_EQ(*kept.value(), expected.string());
    EXPECT_EQ(read_bytes(expected), "last good");
    EXPECT_EQ(read_bytes(backup() / "slantfors-2026.json"), "last good");
    ASSERT_TRUE(save_data(2026, "{}").ok());
    // A later save rewrites only the backup copy, never a kept one.
    EXPECT_EQ(read_bytes(expected), "last good") << "the next mirror leaves the kept copy alone";
}

// The plain name and -1 are both taken, the second by a dangling link, so the copy goes to -2.
TEST_F(KeptCopiesTest, NeverReplacesAnEarlierKeptCopy) {
    save_with_backup("third");
    const std::string base = std::string("slantfors-2026.json.kept-") + kStamp;
    write_bytes(backup() / base, "first");
    fs::create_symlink(elsewhere() / "nowhere", backup() / (base + "-1"));  // a name, taken
    const auto kept = keep_backup_copy(2026, kWhen);
    ASSERT_TRUE(kept.ok()) << kept.error();
    EXPECT_EQ(*kept.value(), (backup() / (base + "-2")).string());
    EXPECT_EQ(read_bytes(backup() / base), "first");
    // The link's target is never created, so the copy is not written through a link.
    EXPECT_FALSE(fs::exists(elsewhere() / "nowhere")) << "never written through a link";
    EXPECT_EQ(read_bytes(backup() / (base + "-2")), "third");
}

TEST_F(KeptCopiesTest, KeptCopyTakesTheBackupsPermissions) {
    save_with_backup("private");
    // Makes the backup copy owner-read-only, which the kept copy must match as mode 0400.
    fs::permissions(backup() / "slantfors-2026.json", fs::perms::owner_read);
    const auto kept = keep_backup_copy(2026, kWhen);
    ASSERT_TRUE(kept.ok()) << kept.error();
    EXPECT_EQ(permissions_of(*kept.value()), 0400u);
}

// Each case succeeds with no path. The causes are no settings, no backup folder, a backup_path
// that is not a string, a missing folder, or no copy of the year.
TEST_F(KeptCopiesTest, NothingToKeep) {
    const struct {
        const char* settings;  // "@" stands for elsewhere()
        const char* why;
    } cases[] = {
        {nullptr, "no settings file"},
        {R"({"theme":"dark"})", "no backup folder named"},
        {R"({"backup_path":7})", "unreadable settings"},
        {R"({"backup_path":"@/unplugged"})", "the chosen folder is missing"},
        {R"({"backup_path":"@"})", "no copy of that year in the backup"},
    };
    for (const auto& c : cases) {
        if (c.settings) {
            std::string settings = c.settings;
            // Replaces the first '@' with the real folder, as the field comment says.
            if (auto at = settings.find('@'); at != std::string::npos) {
                settings.replace(at, 1, elsewhere().string());
            }
            ASSERT_TRUE(save_settings(settings).ok()) << c.why;
        }
        const auto kept = keep_backup_copy(2026, kWhen);
        ASSERT_TRUE(kept.ok()) << c.why << ": " << kept.error();
        EXPECT_FALSE(kept.value().has_value()) << c.why;
        // A missing backup folder is never created by the attempt.
        EXPECT_FALSE(fs::exists(elsewhere() / "unplugged")) << c.why;
    }
}

// With a folder in place of the backup copy the keeping fails, and the copy's error text is passed
// through.
TEST_F(KeptCopiesTest, UnreadableBackupCopyFailsTheKeeping) {
    save_with_backup("x");
    fs::remove(backup() / "slantfors-2026.json");
    fs::create_directories(backup() / "slantfors-2026.json");
    const auto kept = keep_backup_copy(2026, kWhen);
    ASSERT_FALSE(kept.ok());
    EXPECT_EQ(kept.error(),
              "the source path is neither a regular file nor a symlink to a regular file");
}

// Each case writes its files, loads, then removes them, so every case starts with only the backup
// copy. With no kept copy, that backup copy is what is loaded.
TEST_F(KeptCopiesTest, LoadPrefersTheNewestKeptCopy) {
    save_with_backup("mirror");
    const std::string prefix = "slantfors-2026.json.kept-";
    const struct {
        std::vector<std::pair<std::string, std::string>> files;  // name in the backup, text
        const char* expected;
    } cases[] = {
        {{}, "mirror"},
        {{{prefix + "20261216T115229Z", "one"}}, "one"},
        {{{prefix + "20261216T115229Z", "plain"}, {prefix + "20261216T115229Z-1", "clash"}},
         "clash"},
        {{{prefix + "20261216T115229Z-2", "two"}, {prefix + "20261216T115229Z-10", "ten"}},
         "ten"},  // by number, not by text
        {{{prefix + "20270101T000000Z", "newer"}, {prefix + "20261216T115229Z-5", "older"}},
         "newer"},
        {{{"slantfors-2025.json.kept-20281216T115229Z", "other year"},
          {prefix + "20261216T115229Z", "ours"}},
         "ours"},
        {{{prefix + "20261216T115229Z", "ours"}, {prefix + "20281216T115229Z.bak", "odd name"}},
         "ours"},
    };
    for (const auto& c : cases) {
        for (const auto& [name, text] : c.files) write_bytes(backup() / name, text);
        const auto loaded = load_backup_copy(2026);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_EQ(loaded.value(), c.expected);
        // Removing the case's files keeps one case's kept copies from winning the next.
        for (const auto& [name, text] : c.files) fs::remove(backup() / name);
    }
}

// "null" is returned as text whenever there is nothing to load, including for a year that was
// never saved.
TEST_F(KeptCopiesTest, LoadAnswersNullWithoutAnyCopy) {
    const struct {
        const char* settings;
        const char* why;
    } cases[] = {
        {nullptr, "no settings file"},
        {R"({"theme":"dark"})", "no backup folder named"},
        {R"({"backup_path":"@/unplugged"})", "the chosen folder is missing"},
        {R"({"backup_path":"@"})", "no Slantfors Backup in it yet"},
    };
    for (const auto& c : cases) {
        if (c.settings) {
            std::string settings = c.settings;
            if (auto at = settings.find('@'); at != std::string::npos) {
                settings.replace(at, 1, elsewhere().string());
            }
            // Written by hand: a save would make the backup folder.
            fs::create_directories(expected_data_folder());
            fs::create_directories(expected_config_folder());
            write_bytes(expected_settings_file(), settings);
        }
        const auto loaded = load_backup_copy(2026);
        ASSERT_TRUE(loaded.ok()) << c.why << ": " << loaded.error();
        EXPECT_EQ(loaded.value(), "null") << c.why;
    }
    // A backup of 2026 does not answer for 2025.
    save_with_backup("x");
    const auto other_year = load_backup_copy(2025);
    ASSERT_TRUE(other_year.ok());
    EXPECT_EQ(other_year.value(), "null");
}

// A kept copy that is not valid UTF-8 fails the load instead of being returned.
TEST_F(KeptCopiesTest, LoadRefusesTextThatIsNotUtf8) {
    save_with_backup("x");
    write_bytes(backup() / "slantfors-2026.json.kept-20261216T115229Z", "\xC3\x28");
    const auto loaded = load_backup_copy(2026);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), "stream did not contain valid UTF-8");
}

TEST_F(KeptCopiesTest, UnlistableBackupFolderFailsTheLoad) {
    // Root reads the folder despite its mode, so the test cannot fail the load there.
    SKIP_WHEN_ROOT();
    save_with_backup("x");
    // Execute without read means the folder can be entered but not listed.
    fs::permissions(backup(), fs::perms::owner_exec);
    const auto loaded = load_backup_copy(2026);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace slantfors
