#include "app/set_aside.hh"

#include <gtest/gtest.h>

#include "app/restore.hh"
#include "app/storage.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using SetAsideTest = test_support::TempHomeTest;
using std::chrono::seconds;
using std::chrono::system_clock;

// 2026-12-16 11:52:29 UTC
const system_clock::time_point kWhen{seconds{1797421949}};

TEST(UtcTimestamp, CompactIsoForm) {
    const struct {
        system_clock::time_point when;
        const char* text;
    } cases[] = {
        {system_clock::time_point{}, "19700101T000000Z"},
        {kWhen, "20261216T115229Z"},
        {system_clock::time_point{seconds{951782400}}, "20000229T000000Z"},  // leap day
        {kWhen + std::chrono::milliseconds{999}, "20261216T115229Z"},        // fractions dropped
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utc_timestamp(c.when), c.text);
    }
}

TEST_F(SetAsideTest, RenamesTheYearFileAndAnswersItsNewPath) {
    ASSERT_TRUE(save_data(2026, "{broken").ok());
    const auto moved = set_aside_year_file(2026, kWhen);
    ASSERT_TRUE(moved.ok()) << moved.error();
    const fs::path expected =
        expected_data_folder() / "slantfors-2026.json.unreadable-20261216T115229Z";
    ASSERT_TRUE(moved.value().has_value());
    EXPECT_EQ(*moved.value(), expected.string());
    EXPECT_EQ(read_bytes(expected), "{broken");
    EXPECT_EQ(load_data(2026).value(), "null") << "the year starts afresh";
}

TEST_F(SetAsideTest, NeverReplacesAnEarlierSetAsideFile) {
    ASSERT_TRUE(save_data(2026, "third").ok());
    const std::string base = "slantfors-2026.json.unreadable-20261216T115229Z";
    write_bytes(expected_data_folder() / base, "first");
    write_bytes(expected_data_folder() / (base + "-1"), "second");
    const auto moved = set_aside_year_file(2026, kWhen);
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(*moved.value(), (expected_data_folder() / (base + "-2")).string());
    EXPECT_EQ(read_bytes(expected_data_folder() / base), "first");
    EXPECT_EQ(read_bytes(expected_data_folder() / (base + "-1")), "second");
    EXPECT_EQ(read_bytes(expected_data_folder() / (base + "-2")), "third");
}

TEST_F(SetAsideTest, NoFileAnswersNothing) {
    ASSERT_TRUE(save_data(2025, "another year").ok());
    const auto moved = set_aside_year_file(2026, kWhen);
    ASSERT_TRUE(moved.ok());
    EXPECT_FALSE(moved.value().has_value());
    EXPECT_EQ(names_in(expected_data_folder()), std::vector<std::string>{"slantfors-2025.json"});
}

TEST_F(SetAsideTest, LinkIsMovedAndItsTargetLeftAlone) {
    fs::create_directories(expected_data_folder());
    write_bytes(elsewhere() / "synced.json", "{broken");
    fs::create_symlink(elsewhere() / "synced.json", expected_data_folder() / "slantfors-2026.json");
    const auto moved = set_aside_year_file(2026, kWhen);
    ASSERT_TRUE(moved.ok());
    EXPECT_TRUE(fs::is_symlink(*moved.value()));
    EXPECT_EQ(read_bytes(elsewhere() / "synced.json"), "{broken");
    ASSERT_TRUE(save_data(2026, "fresh").ok());
    EXPECT_EQ(read_bytes(elsewhere() / "synced.json"), "{broken")
        << "the next save cannot reach it";
}

TEST_F(SetAsideTest, SetAsideFileIsNotRestored) {
    ASSERT_TRUE(save_data(2026, "{broken").ok());
    ASSERT_TRUE(set_aside_year_file(2026, kWhen).ok());
    const fs::path backup = elsewhere() / "Slantfors Backup";
    fs::create_directories(backup);
    for (const auto& name : names_in(expected_data_folder())) {
        fs::copy_file(expected_data_folder() / name, backup / name);
    }
    const auto restored = restore_from_backup(elsewhere().string());
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(restored.value(), 0u);
}

TEST_F(SetAsideTest, WithTheClockItUsesTheCurrentTime) {
    ASSERT_TRUE(save_data(2026, "{broken").ok());
    const auto before = utc_timestamp(system_clock::now());
    const auto moved = set_aside_year_file(2026);
    const auto after = utc_timestamp(system_clock::now());
    ASSERT_TRUE(moved.ok());
    const std::string prefix =
        (expected_data_folder() / "slantfors-2026.json.unreadable-").string();
    ASSERT_EQ(moved.value()->substr(0, prefix.size()), prefix);
    const std::string stamp = moved.value()->substr(prefix.size());
    EXPECT_GE(stamp, before);  // the compact form sorts like the time it names
    EXPECT_LE(stamp, after);
}

TEST_F(SetAsideTest, SettingsFileIsSetAsideLikeAYearFile) {
    ASSERT_TRUE(save_settings("{\"theme\":").ok());
    const std::string base = "settings.json.unreadable-20261216T115229Z";
    write_bytes(expected_config_folder() / base, "earlier");
    const auto moved = set_aside_settings_file(kWhen);
    ASSERT_TRUE(moved.ok()) << moved.error();
    ASSERT_TRUE(moved.value().has_value());
    EXPECT_EQ(*moved.value(), (expected_config_folder() / (base + "-1")).string());
    EXPECT_EQ(read_bytes(expected_config_folder() / (base + "-1")), "{\"theme\":");
    EXPECT_EQ(read_bytes(expected_config_folder() / base), "earlier");
    EXPECT_EQ(load_settings().value(), "null") << "the next settings save starts afresh";
}

TEST_F(SetAsideTest, NoSettingsFileAnswersNothing) {
    ASSERT_TRUE(save_data(2026, "a year").ok());
    const auto moved = set_aside_settings_file(kWhen);
    ASSERT_TRUE(moved.ok());
    EXPECT_FALSE(moved.value().has_value());
    EXPECT_EQ(names_in(expected_data_folder()), std::vector<std::string>{"slantfors-2026.json"});
}

TEST_F(SetAsideTest, ReadOnlyDataFolderFailsWithTheSystemsText) {
    SKIP_WHEN_ROOT();
    ASSERT_TRUE(save_data(2026, "{broken").ok());
    fs::permissions(expected_data_folder(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto moved = set_aside_year_file(2026, kWhen);
    ASSERT_FALSE(moved.ok());
    EXPECT_EQ(moved.error(), "Permission denied (os error 13)");
    fs::permissions(expected_data_folder(), fs::perms::owner_all);
    EXPECT_EQ(load_data(2026).value(), "{broken");
}

}  // namespace
}  // namespace slantfors
