/*
 * Checks font_stack_style, which asks a presence callback about each preferred monospace family
 * and builds a `:root` `--font` rule from the installed ones, or gives nothing when none of them
 * is installed; style_with turns a fixed set of installed names into that callback.
 */
#include "app/font_stack.hh"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace slantfors {
namespace {

std::optional<std::string> style_with(std::set<std::string, std::less<>> present) {
    // The set's `std::less<>` comparator lets `count` take the `string_view` directly, without
    // building a `std::string` first.
    return font_stack_style([&](std::string_view family) { return present.count(family) > 0; });
}

TEST(FontStack, NamesOnlyInstalledPreferredFamiliesInTheLooksOrder) {
    EXPECT_EQ(style_with({}), std::nullopt);
    // Families that are installed but not preferred never make a rule.
    EXPECT_EQ(style_with({"DejaVu Sans Mono", "Courier New"}), std::nullopt);
    EXPECT_EQ(style_with({"Cascadia Code"}),
              ":root { --font: 'Cascadia Code', 'Courier New', monospace !important; }");
    // The rule follows the preferred order, not the order in the set.
    EXPECT_EQ(style_with({"Cascadia Code", "Menlo", "SF Mono"}),
              ":root { --font: 'SF Mono', 'Menlo', 'Cascadia Code', 'Courier New', monospace "
              "!important; }");
}

TEST(FontStack, AsksAboutEachPreferredFamilyOnce) {
    std::multiset<std::string> asked;
    font_stack_style([&](std::string_view family) {
        asked.emplace(family);
        return false;
    });
    EXPECT_EQ(asked, (std::multiset<std::string>{"SF Mono", "Menlo", "Monaco", "Cascadia Code"}));
}

}  // namespace
}  // namespace slantfors
