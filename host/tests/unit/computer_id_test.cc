// Each computer's own id, made once and kept in a file of its own, so that
// two computers of the same name are still told apart.
#include "app/computer_id.hh"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "app/commands.hh"
#include "app/settings_record.hh"
#include "app/storage.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;
using nlohmann::json;

namespace slantfors {
namespace {

constexpr const char* kId = "0123456789abcdef";

class ComputerIdTest : public test_support::TempHomeTest {
  protected:
    fs::path settings_file() const { return expected_settings_file(); }
};

TEST(ComputerId, SixteenLowercaseHexDigits) {
    const struct {
        const char* text;
        bool id;
    } cases[] = {
        {"0123456789abcdef", true},   {"ffffffffffffffff", true},
        {"0123456789ABCDEF", false},  {"0123456789abcde", false},
        {"0123456789abcdef0", false}, {"0123456789abcdeg", false},
        {"01234567-9abcdef", false},  {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_computer_id(c.text), c.id) << c.text;

    std::set<std::string> made;
    for (int i = 0; i < 8; ++i) {
        const std::string id = new_computer_id();
        EXPECT_TRUE(is_computer_id(id)) << id;
        made.insert(id);
    }
    EXPECT_EQ(made.size(), 8u) << "sixty-four random bits never repeat";
}

TEST(ComputerId, TheRecordReadsOnlyAnId) {
    const struct {
        const char* text;
        std::optional<std::string> id;
    } cases[] = {
        {R"({"computer_id":"0123456789abcdef"})", kId},
        {R"({"computer_id":"0123"})", std::nullopt},
        {R"({"computer_id":7,"backup_path":"/media/usb"})", std::nullopt},
        {R"({"computer_id":null})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto record = read_settings_record(c.text);
        ASSERT_TRUE(record) << c.text << ": an id of the wrong kind never makes it unreadable";
        EXPECT_EQ(record->computer_id, c.id) << c.text;
    }
}

TEST_F(ComputerIdTest, MadeOnceAndKeptInAFileOfItsOwnNeverInTheSettings) {
    const std::string id = settle_computer_id();
    EXPECT_TRUE(is_computer_id(id));
    EXPECT_EQ(read_bytes(computer_id_file()), id + "\n");
    EXPECT_EQ(computer_id_file().parent_path(), settings_file().parent_path());
    EXPECT_EQ(settle_computer_id(), id) << "the next start finds it";
    const auto named = run_command("computer_name", json::object());
    ASSERT_TRUE(named.ok) << named.error;
    EXPECT_EQ(named.value["id"], id);

    // The settings are the page's text byte for byte: they are mirrored into
    // the backup folder, and a restore on another computer must not bring
    // this computer's id along.
    const std::string settings = R"({"backup_path":null,"theme":"dark"})";
    ASSERT_TRUE(save_settings(settings).ok());
    EXPECT_EQ(read_bytes(settings_file()), settings);
}

TEST_F(ComputerIdTest, TheIdAnEarlierBuildKeptInTheSettingsStaysThisComputers) {
    fs::create_directories(expected_config_folder());
    write_bytes(settings_file(), R"({"computer_id":"fedcba9876543210","theme":"light"})");
    EXPECT_EQ(settle_computer_id(), "fedcba9876543210");
    EXPECT_EQ(read_bytes(computer_id_file()), "fedcba9876543210\n");

    // From then on the file decides, whatever the settings say.
    write_bytes(settings_file(), R"({"computer_id":"0123456789abcdef"})");
    EXPECT_EQ(settle_computer_id(), "fedcba9876543210");
}

TEST_F(ComputerIdTest, AnIdFileThatHoldsNoIdIsWrittenAnew) {
    fs::create_directories(expected_config_folder());
    for (const char* text : {"", "not an id\n", "0123456789ABCDEF"}) {
        write_bytes(computer_id_file(), text);
        const std::string id = settle_computer_id();
        EXPECT_TRUE(is_computer_id(id)) << text;
        EXPECT_EQ(read_bytes(computer_id_file()), id + "\n") << text;
    }
}

// A settings folder of its own is another computer's: nothing made for one
// is taken by another.
TEST_F(ComputerIdTest, AnotherHomeIsAnotherComputer) {
    const fs::path other = elsewhere() / "other-home";
    fs::create_directories(other);
    ASSERT_EQ(::setenv("HOME", other.c_str(), 1), 0);
    const std::string elsewhere_id = settle_computer_id();
    ASSERT_EQ(::setenv("HOME", home().c_str(), 1), 0);
    EXPECT_NE(settle_computer_id(), elsewhere_id);
}

}  // namespace
}  // namespace slantfors
