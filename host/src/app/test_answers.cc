/*
 * Builds the dialog answers from an environment lookup and keeps them in one process-wide object
 * that test_answers reads and set_test_answers replaces.
 */
#include "app/test_answers.hh"

namespace slantfors {
namespace {

TestAnswers& answers_of_this_process() {
    // A function-local static, so every caller sees the same object, created on first use with no
    // answers.
    static TestAnswers answers;
    return answers;
}

std::optional<std::string> value_of(const Environment& environment, const char* name) {
    const char* value = environment(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool set_and_not_empty(const Environment& environment, const char* name) {
    const char* value = environment(name);
    return value && *value;
}

}  // namespace

TestAnswers read_test_answers(const Environment& environment) {
    TestAnswers answers;
    answers.pick_folder = value_of(environment, kPickFolderAnswerVariable);
    answers.export_path = value_of(environment, kExportAnswerVariable);
    // Only a non-empty value sets print_to_pdf, keeping it never empty, whereas the other answers
    // keep an empty value, which cancels.
    if (set_and_not_empty(environment, kPrintToPdfVariable)) {
        answers.print_to_pdf = environment(kPrintToPdfVariable);
    }
    // Any non-empty value, even "0", asks for the whole year.
    answers.print_whole_year = set_and_not_empty(environment, kPrintWholeYearVariable);
    answers.unsaved = value_of(environment, kUnsavedAnswerVariable);
    return answers;
}

const TestAnswers& test_answers() { return answers_of_this_process(); }

void set_test_answers(TestAnswers answers) { answers_of_this_process() = std::move(answers); }

}  // namespace slantfors
