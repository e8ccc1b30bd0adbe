// The sizes the host refuses before doing any work: a year too big to save and
// an export too big to write. The user is told in Swedish why.
#include <gtest/gtest.h>

#include <string>

#include "app/commands.hh"
#include "app/export_size.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// A model with `rows` rows spread over the months and their columns, as the
// page lays them out; the rest of the model does not matter to its size.
std::string model_with_rows(std::size_t rows) {
    const std::string row = R"({"date":"2026-01-05","desc":"Mat","amount":-120.5})";
    std::string text = R"({"year":2026,"months":[)";
    for (int month = 0; month < 12; ++month) {
        text += month ? ",{" : "{";
        text += R"("name":"M","columns":[)";
        for (int column = 0; column < 2; ++column) {
            const std::size_t count = rows / 24 + (month * 2 + column < int(rows % 24) ? 1 : 0);
            text += column ? R"(,{"rows":[)" : R"({"rows":[)";
            for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + row;
            text += R"(],"total":0})";
        }
        text += "]}";
    }
    return text + R"(],"overview":{"categories":[{"name":"rows"}],"months":[]}})";
}

TEST(ExportSize, RefusesTooManyRowsOrTooManyBytes) {
    const struct {
        std::size_t rows;
        const char* refusal;  // null when accepted
    } cases[] = {
        {0, nullptr},
        {1200, nullptr},
        {100000, nullptr},
        {100001, "Exporten är för stor: över 100 000 rader"},
        {200000, "Exporten är för stor: över 100 000 rader"},
    };
    for (const auto& c : cases) {
        const Status checked = check_export_size(model_with_rows(c.rows));
        EXPECT_EQ(checked.ok(), c.refusal == nullptr) << c.rows;
        if (c.refusal) {
            EXPECT_EQ(checked.error(), c.refusal) << c.rows;
        }
    }
    // A long description is no row, but its bytes count.
    const std::string long_text = R"({"title":")" + std::string(32 * kMiB, 'x') + R"("})";
    EXPECT_EQ(check_export_size(long_text).error(), "Exporten är för stor: över 32 MiB");
}

using SaveSizeTest = test_support::TempHomeTest;

TEST_F(SaveSizeTest, AYearOver32MiBIsRefusedAndNothingIsWritten) {
    const std::string year_file = "slantfors-2026.json";
    const std::string at_most = "{\"n\":\"" + std::string(32 * kMiB - 8, 'x') + "\"}";
    ASSERT_EQ(at_most.size(), 32 * kMiB);
    const auto saved = run_command("save_data", {{"year", 2026}, {"data", at_most}});
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(fs::file_size(expected_data_folder() / year_file), 32 * kMiB);

    const std::string over = "{\"n\":\"" + std::string(32 * kMiB - 7, 'x') + "\"}";
    const auto refused = run_command("save_data", {{"year", 2027}, {"data", over}});
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Året är för stort för att sparas (över 32 MiB)");
    EXPECT_FALSE(fs::exists(expected_data_folder() / "slantfors-2027.json"));
}

// Every command that writes a year's text somewhere refuses one too big in the
// same words, before it writes anything.
TEST_F(SaveSizeTest, EveryYearTextOver32MiBIsRefusedAlike) {
    const std::string over(32 * kMiB + 1, 'x');
    const struct {
        const char* command;
        nlohmann::json args;
    } cases[] = {
        {"save_data", {{"year", 2027}, {"data", over}}},
        {"keep_year_version", {{"year", 2027}, {"data", over}}},
        {"keep_revision", {{"year", 2027}, {"id", "0123456789abcdef"}, {"data", over}}},
    };
    for (const auto& c : cases) {
        const auto refused = run_command(c.command, c.args);
        EXPECT_FALSE(refused.ok) << c.command;
        EXPECT_EQ(refused.error, "Året är för stort för att sparas (över 32 MiB)") << c.command;
        EXPECT_TRUE(names_in(home()).empty()) << c.command << " touched HOME";
    }
}

}  // namespace
}  // namespace slantfors
