#include "app/command_line.hh"

#include <gtest/gtest.h>

#include <vector>

namespace slantfors {
namespace {

Result<StartRequest> parse(std::vector<const char*> args) { return parse_command_line(args); }

TEST(CommandLine, ActionsAndFlags) {
    const struct {
        std::vector<const char*> args;
        StartAction action;
        bool automation;
    } cases[] = {
        {{}, StartAction::run, false},
        {{"--automation"}, StartAction::run, true},
        // WebKitWebDriver adds the flag itself before the session's own arguments.
        {{"--automation", "--automation"}, StartAction::run, true},
        {{"--help"}, StartAction::show_help, false},
        {{"-h"}, StartAction::show_help, false},
        {{"--version"}, StartAction::show_version, false},
        // The first of the two wins, as in the GNU tools.
        {{"--version", "--help"}, StartAction::show_version, false},
        {{"--help", "--version"}, StartAction::show_help, false},
        // An answer is given before a later argument is looked at.
        {{"--help", "--bogus"}, StartAction::show_help, false},
        {{"--automation", "--version"}, StartAction::show_version, true},
        {{"--"}, StartAction::run, false},
    };
    for (const auto& c : cases) {
        const auto result = parse(c.args);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value().action, c.action) << c.args.size();
        EXPECT_EQ(result.value().automation, c.automation) << c.args.size();
    }
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"-x"}, "unrecognized option '-x'"},
        {{"--help=all"}, "unrecognized option '--help=all'"},
        {{"--Version"}, "unrecognized option '--Version'"},
        {{"budget.json"}, "unexpected argument 'budget.json'"},
        // A lone dash is no option (it would be standard input elsewhere).
        {{"-"}, "unexpected argument '-'"},
        // After "--" even an option's name is only an argument.
        {{"--", "--help"}, "unexpected argument '--help'"},
        {{"--automation", "--bogus", "--help"}, "unrecognized option '--bogus'"},
        {{""}, "unexpected argument ''"},
    };
    for (const auto& c : cases) {
        const auto result = parse(c.args);
        ASSERT_FALSE(result.ok()) << c.error;
        EXPECT_EQ(result.error(), c.error);
    }
}

TEST(CommandLine, VersionLineNamesProductAndVersion) {
    EXPECT_EQ(version_text(), std::string("Slantfors ") + SLANTFORS_VERSION + "\n");
}

// help2man reads the usage line and the option list from this text.
TEST(CommandLine, UsageListsEveryOption) {
    const std::string text = usage_text();
    EXPECT_EQ(text.rfind("Usage: slantfors [OPTION]...\n", 0), 0u);
    for (const char* option : {"-h, --help", "--version", "--automation"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace slantfors
