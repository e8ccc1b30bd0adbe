#include "app/test_answers.hh"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace slantfors {
namespace {

Environment environment_of(const std::map<std::string, std::string>& variables) {
    return [variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

TEST(TestAnswers, ReadFromTheirVariables) {
    const TestAnswers none = read_test_answers(environment_of({}));
    EXPECT_FALSE(none.pick_folder);
    EXPECT_FALSE(none.export_path);
    EXPECT_FALSE(none.print_to_pdf);
    EXPECT_FALSE(none.print_whole_year);
    EXPECT_FALSE(none.unsaved);

    const TestAnswers all = read_test_answers(environment_of({
        {"SLANTFORS_PICK_FOLDER_ANSWER", ""},  // set but empty: the dialog is cancelled
        {"SLANTFORS_EXPORT_ANSWER", "/tmp/year.csv"},
        {"SLANTFORS_PRINT_TO_PDF", "/tmp/year.pdf"},
        {"SLANTFORS_PRINT_WHOLE_YEAR", "1"},
        {"SLANTFORS_UNSAVED_ANSWER", "stay"},
    }));
    EXPECT_EQ(all.pick_folder, "");
    EXPECT_EQ(all.export_path, "/tmp/year.csv");
    EXPECT_EQ(all.print_to_pdf, "/tmp/year.pdf");
    EXPECT_TRUE(all.print_whole_year);
    EXPECT_EQ(all.unsaved, "stay");

    // An empty print target or whole-year flag is no answer at all.
    const TestAnswers empty = read_test_answers(
        environment_of({{"SLANTFORS_PRINT_TO_PDF", ""}, {"SLANTFORS_PRINT_WHOLE_YEAR", ""}}));
    EXPECT_FALSE(empty.print_to_pdf);
    EXPECT_FALSE(empty.print_whole_year);
}

// A start that is no test's leaves every dialog to the user.
TEST(TestAnswers, NoneUntilAnAutomationStartSetsThem) {
    EXPECT_FALSE(test_answers().pick_folder);
    EXPECT_FALSE(test_answers().print_to_pdf);
}

}  // namespace
}  // namespace slantfors
