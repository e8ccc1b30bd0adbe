/*
 * Checks preset_unsaved_answer against a table. Only the exact words quit and stay give an answer,
 * true and false. Unset, empty, other case, a trailing space or any other word gives none.
 */
#include "shell/unsaved_dialog.hh"

#include <gtest/gtest.h>

namespace slantfors {
namespace {

TEST(UnsavedAnswer, OnlyTheTwoWordsAnswerForTheUser) {
    const struct {
        const char* value;
        std::optional<bool> quit;
    } cases[] = {
        {nullptr, std::nullopt}, {"quit", true},          {"stay", false},       {"", std::nullopt},
        {"Quit", std::nullopt},  {"quit ", std::nullopt}, {"yes", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preset_unsaved_answer(c.value), c.quit) << (c.value ? c.value : "(unset)");
    }
}

}  // namespace
}  // namespace slantfors
