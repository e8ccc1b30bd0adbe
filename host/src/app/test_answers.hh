#pragma once
// Answers for the dialogs an automated test cannot click. They are read from the
// environment once, and only in an automation start: a variable left in a
// user's environment must never answer a dialog, or print a year to a file,
// behind the user's back.

#include <functional>
#include <optional>
#include <string>

namespace slantfors {

struct TestAnswers {
    // Unset: the dialog opens. A path is chosen as is, an empty one cancels.
    std::optional<std::string> pick_folder;
    // The same for the export; the path's extension picks the format.
    std::optional<std::string> export_path;
    // Prints to this PDF without the dialog, the whole year when asked.
    std::optional<std::string> print_to_pdf;  // never empty
    bool print_whole_year = false;
    // At quit with a change not written: "quit" or "stay"; any other value asks.
    std::optional<std::string> unsaved;
};

// The environment variable of each answer, as named in the README.
inline constexpr const char* kPickFolderAnswerVariable = "SLANTFORS_PICK_FOLDER_ANSWER";
inline constexpr const char* kExportAnswerVariable = "SLANTFORS_EXPORT_ANSWER";
inline constexpr const char* kPrintToPdfVariable = "SLANTFORS_PRINT_TO_PDF";
inline constexpr const char* kPrintWholeYearVariable = "SLANTFORS_PRINT_WHOLE_YEAR";
inline constexpr const char* kUnsavedAnswerVariable = "SLANTFORS_UNSAVED_ANSWER";

// The value of a variable, or null when it is not set.
using Environment = std::function<const char*(const char* name)>;

TestAnswers read_test_answers(const Environment& environment);

// This process's answers: none, unless an automation start set them.
const TestAnswers& test_answers();
void set_test_answers(TestAnswers answers);

}  // namespace slantfors
