// Each computer's own id, made once and kept in its settings record, so that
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
    fs::path settings_file() const { return expected_data_folder() / "settings.json"; }
    std::string stored_id() const {
        return json::parse(read_bytes(settings_file())).value("computer_id", "");
    }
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

TEST(ComputerId, AddedToTheTextWithoutTouchingTheRest) {
    const struct {
        const char* text;
        std::optional<std::string> with_id;
        const char* why;
    } cases[] = {
        {R"({"theme":"dark"})", R"({"theme":"dark","computer_id":"0123456789abcdef"})",
         "after the last member"},
        {"{}", R"({"computer_id":"0123456789abcdef"})", "into an empty record"},
        {"{\n  \"theme\": \"dark\",\n  \"zoom\": 1.10\n}\n",
         "{\n  \"theme\": \"dark\",\n  \"zoom\": 1.10\n,\"computer_id\":\"0123456789abcdef\"}\n",
         "every byte before kept, the number's form too"},
        {R"({"note":"a } inside"})", R"({"note":"a } inside","computer_id":"0123456789abcdef"})",
         "a brace inside a text"},
        {R"({"computer_id":null,"theme":"dark"})",
         R"({"computer_id":"0123456789abcdef","theme":"dark"})", "null is no id; its place kept"},
        {R"({"computer_id":"ABCDEF0123456789"})", R"({"computer_id":"0123456789abcdef"})",
         "not an id"},
        {R"({"computer_id":"fedcba9876543210","theme":"dark"})", std::nullopt,
         "an id is never replaced"},
        {"[1]", std::nullopt, "no record"},
        {"null", std::nullopt, "no record"},
        {"{\"theme\":", std::nullopt, "cut off"},
        {"", std::nullopt, "empty"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(with_computer_id(c.text, kId), c.with_id) << c.why;
        if (c.with_id) {
            const auto record = read_settings_record(*c.with_id);
            ASSERT_TRUE(record) << c.why;
            EXPECT_EQ(record->computer_id, kId) << c.why;
        }
    }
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

TEST_F(ComputerIdTest, MadeOnceAndAddedToTheSettingsFileWithEveryOtherMember) {
    fs::create_directories(expected_data_folder());
    const std::string before = R"({"backup_path":"/media/usb","theme":"dark","lastView":"mar"})";
    write_bytes(settings_file(), before);
    const std::string id = settle_computer_id();
    EXPECT_TRUE(is_computer_id(id));
    EXPECT_EQ(read_bytes(settings_file()), *with_computer_id(before, id));
    EXPECT_EQ(settle_computer_id(), id) << "the next start finds it";

    // The page writes the record whole, from a text read before the id was
    // there, or dropping a member it does not know.
    ASSERT_TRUE(save_settings(R"({"backup_path":"/media/usb","theme":"light"})").ok());
    EXPECT_EQ(stored_id(), id);
    EXPECT_EQ(json::parse(read_bytes(settings_file()))["theme"], "light");
    const std::string with_own = R"({"computer_id":"fedcba9876543210","theme":"light"})";
    ASSERT_TRUE(save_settings(with_own).ok());
    EXPECT_EQ(read_bytes(settings_file()), with_own) << "a record with an id is saved as given";
    EXPECT_EQ(settle_computer_id(), "fedcba9876543210");
}

// The first start: nothing to add it to, until the page saves its first record.
TEST_F(ComputerIdTest, WithoutASettingsFileTheIdWaitsForTheFirstSave) {
    const std::string id = settle_computer_id();
    EXPECT_FALSE(fs::exists(settings_file()));
    EXPECT_EQ(settle_computer_id(), id) << "made once";
    const auto named = run_command("computer_name", json::object());
    ASSERT_TRUE(named.ok) << named.error;
    EXPECT_EQ(named.value["id"], id);

    ASSERT_TRUE(save_settings(R"({"backup_path":null})").ok());
    EXPECT_EQ(read_bytes(settings_file()), R"({"backup_path":null,"computer_id":")" + id + "\"}");
    EXPECT_EQ(load_settings().value(), read_bytes(settings_file()));
}

TEST_F(ComputerIdTest, AnUnreadableSettingsFileIsLeftForThePageToSetAside) {
    fs::create_directories(expected_data_folder());
    write_bytes(settings_file(), "{ not a record");
    const std::string id = settle_computer_id();
    EXPECT_EQ(read_bytes(settings_file()), "{ not a record");
    ASSERT_TRUE(save_settings(R"({"theme":"dark"})").ok());
    EXPECT_EQ(stored_id(), id);
}

// A data folder of its own is another computer's record: nothing made for
// one is written into another's.
TEST_F(ComputerIdTest, NoIdKnownLeavesThePagesTextAsItIs) {
    const fs::path other = elsewhere() / "other-home";
    fs::create_directories(other);
    ASSERT_EQ(::setenv("HOME", other.c_str(), 1), 0);
    const std::string elsewhere_id = settle_computer_id();
    ASSERT_EQ(::setenv("HOME", home().c_str(), 1), 0);

    ASSERT_TRUE(save_settings(R"({"theme":"dark"})").ok());
    EXPECT_EQ(read_bytes(settings_file()), R"({"theme":"dark"})");
    EXPECT_NE(settle_computer_id(), elsewhere_id);
}

}  // namespace
}  // namespace slantfors
