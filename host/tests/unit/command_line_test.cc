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
        {{"--bogus"}, "okänd flagga ”--bogus”"},
        {{"-x"}, "okänd flagga ”-x”"},
        {{"--help=all"}, "okänd flagga ”--help=all”"},
        {{"--Version"}, "okänd flagga ”--Version”"},
        {{"budget.json"}, "oväntat argument ”budget.json”"},
        // A lone dash is no option (it would be standard input elsewhere).
        {{"-"}, "oväntat argument ”-”"},
        // After "--" even an option's name is only an argument.
        {{"--", "--help"}, "oväntat argument ”--help”"},
        {{"--automation", "--bogus", "--help"}, "okänd flagga ”--bogus”"},
        {{""}, "oväntat argument ””"},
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

// help2man, in a Swedish locale, takes the synopsis from the "Användning:" line,
// the options from under "Alternativ:" and the bug address from "Rapportera fel".
TEST(CommandLine, UsageHasTheShapeTheManualPageIsMadeFrom) {
    const std::string text = usage_text();
    EXPECT_EQ(text.rfind("Användning: slantfors [FLAGGA]...\n", 0), 0u);
    const auto options = text.find("\nAlternativ:\n");
    ASSERT_NE(options, std::string::npos);
    for (const char* option :
         {"\n  -h, --help  ", "\n      --version  ", "\n      --automation  "}) {
        const auto at = text.find(option);
        EXPECT_NE(at, std::string::npos) << option;
        EXPECT_GT(at, options) << option;
    }
    EXPECT_NE(text.find("\nRapportera fel till <"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

// A terminal of 80 columns shows every line whole; the width counts characters,
// not the bytes of å, ä and ö.
TEST(CommandLine, UsageLinesFitEightyColumns) {
    const std::string text = usage_text();
    std::size_t columns = 0;
    for (const unsigned char byte : text) {
        if (byte == '\n') {
            columns = 0;
        } else if ((byte & 0xC0) != 0x80 && ++columns >= 80) {
            ADD_FAILURE() << "a line reaches column 80: " << text;
            break;
        }
    }
}

}  // namespace
}  // namespace slantfors
