#include "shell/page_value.hh"

#include <gtest/gtest.h>

#include <string>

#include "shell/gobject_ptr.hh"

using nlohmann::json;

namespace slantfors {
namespace {

// Evaluates `source` in a fresh script context and reads the result as the
// bridge posts it, as JSON text.
Result<json> try_source(const std::string& source, const PageMessageLimits& limits = {}) {
    GObjectPtr<JSCContext> context(jsc_context_new());
    GObjectPtr<JSCValue> value(jsc_context_evaluate(context.get(), source.c_str(), -1));
    jsc_context_set_value(context.get(), "posted", value.get());
    GObjectPtr<JSCValue> text(jsc_context_evaluate(context.get(), "JSON.stringify(posted)", -1));
    return read_page_value(text.get(), limits);
}

// Reads the value as it is, as a page that bypasses the bridge would post it.
Result<json> try_raw_source(const std::string& source) {
    GObjectPtr<JSCContext> context(jsc_context_new());
    GObjectPtr<JSCValue> value(jsc_context_evaluate(context.get(), source.c_str(), -1));
    return read_page_value(value.get());
}

json read_source(const std::string& source) {
    const auto read = try_source(source);
    EXPECT_TRUE(read.ok()) << source << ": " << read.error();
    return read.ok() ? read.value() : json("refused");
}

// The reader must give what JSON.stringify followed by a parse gives, for the
// plain data the page posts.
TEST(PageValue, ReadsWhatJsonTextWouldCarry) {
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"({kind: 'invoke', command: 'save_data', args: {year: 2026, data: '{\"a\":1}'}})",
         R"({"kind":"invoke","command":"save_data","args":{"year":2026,"data":"{\"a\":1}"}})"},
        {"[1, -2, 2.5, -0, 4294967296]", "[1,-2,2.5,0,4294967296]"},
        {"[NaN, Infinity, -Infinity, null, undefined, () => 1]", "[null,null,null,null,null,null]"},
        {"({a: undefined, b: function () {}, c: null})", R"({"c":null})"},
        {"[true, false, 'å\\u00e4\\u{1F600}', '']", R"([true,false,"åä😀",""])"},
        {"({nested: [[{deep: ['x']}]]})", R"({"nested":[[{"deep":["x"]}]]})"},
        {"[1e21, 9007199254740993]", "[1e21,9007199254740992]"},
        {"[, 1]", "[null,1]"},
        {"['a\\u0000b']", R"(["a\u0000b"])"},  // a NUL character is text like any other
        {"['\\uD83D\\uDE00', '\\u{10FFFF}']", R"(["😀","\udbff\udfff"])"},  // pairs are fine
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_source(c.source), json::parse(c.expected)) << c.source;
    }
}

TEST(PageValue, IntegersStayIntegersSoTheYearCheckAcceptsThem) {
    const json year = read_source("2026");
    EXPECT_TRUE(year.is_number_unsigned());
    EXPECT_TRUE(read_source("-5").is_number_integer());
    EXPECT_TRUE(read_source("2026.5").is_number_float());
}

// Refused, never cut to null: a cut-off value would reach a command as if the
// page had sent it.
TEST(PageValue, NestingBeyondThirtyTwoLevelsIsRefused) {
    const struct {
        int levels;
        const char* bottom;
        std::optional<std::string_view> refusal;
    } cases[] = {
        {32, "'bottom'", std::nullopt},  {33, "'bottom'", kTooDeepText},
        {100, "'bottom'", kTooDeepText}, {32, "'\\uD800'", kNotUnicodeText},
        {40, "'\\uD800'", kTooDeepText},
    };
    for (const auto& c : cases) {
        const auto read = try_source("let v = " + std::string(c.bottom) + "; for (let i = 0; i < " +
                                     std::to_string(c.levels) + "; i++) v = [v]; v");
        const auto refusal =
            read.ok() ? std::nullopt : std::optional<std::string_view>(read.error());
        EXPECT_EQ(refusal, c.refusal) << c.levels << " levels around " << c.bottom;
    }
}

TEST(PageValue, LongTextArrivesWhole) {
    const json value = read_source("({data: 'x'.repeat(3000000) + '\"\\\\\\n'})");
    const std::string& data = value["data"].get_ref<const std::string&>();
    ASSERT_EQ(data.size(), 3000003u);
    EXPECT_EQ(data.substr(2999999), "x\"\\\n");
}

TEST(PageValue, TextThatIsNotValidUnicodeIsRefusedWhole) {
    const char* const cases[] = {
        // The engine's UTF-8 conversion stops at a lone surrogate: the document
        // would be saved cut off there.
        R"(({kind: 'invoke', command: 'save_data', args: {year: 2026, data: 'abc\uD800def'}}))",
        R"(['\uDC00'])",                      // a low half alone
        R"(['abc\uD83D'])",                   // a high half at the end
        R"(['\uDE00\uD83D'])",                // both halves, in the wrong order
        R"(['ok', {deep: ['x\uD800']}])",     // anywhere in the message
        R"(({['year\uD800']: 1}))",           // a member name alone, cut to a name it lacks
        R"(({year: 1, ['year\uD800']: 2}))",  // cut to a name it has
    };
    for (const char* source : cases) {
        const auto read = try_source(source);
        ASSERT_FALSE(read.ok()) << source;
        EXPECT_EQ(read.error(), "the page sent text that is not valid Unicode") << source;
    }
}

TEST(PageValue, MessagesBeyondTheLimitsAreRefused) {
    PageMessageLimits small;
    small.longest_list = 4;
    small.most_members = 3;
    small.most_values = 20;
    small.most_text_bytes = 10;
    const struct {
        const char* source;
        bool refused;
    } cases[] = {
        {"[1, 2, 3, 4]", false},
        {"[1, 2, 3, 4, 5]", true},
        {"const a = []; a.length = 5; a", true},  // holes go as null, and count
        {"({a: 1, b: 2, c: 3})", false},
        {"({a: 1, b: 2, c: 3, d: 4})", true},
        {"['0123456789']", false},
        {"['0123456789x']", true},
        {"['01234', '56789']", false},
        {"['01234', '567890']", true},  // counted over the whole message
        {"({abcde: '12345'})", false},
        {"({abcdef: '12345'})", true},                  // member names count as text
        {"['\u00e5\u00e5\u00e5\u00e5\u00e5']", false},  // ten bytes as UTF-8
        {"['\u00e5\u00e5\u00e5\u00e5\u00e5a']", true},
        {"const a = [1, 2, 3, 4]; [a, a, a, a]", true},  // one list read four times
        {"[[1, 2], [3, 4], [5, 6]]", false},
    };
    for (const auto& c : cases) {
        const auto read = try_source(c.source, small);
        EXPECT_EQ(!read.ok(), c.refused) << c.source;
        if (!read.ok()) {
            EXPECT_EQ(read.error(), "the page sent a request that is too large") << c.source;
        }
    }
}

// A page that bypasses the bridge and posts a value as it is: refused at once,
// without a look inside (a list of 2^32 - 1 holes, read one by one, would
// hold the host for minutes), and a raw text is checked like any other.
TEST(PageValue, WhatIsNotJsonTextIsRefusedAtOnce) {
    const struct {
        const char* source;
        std::string_view refusal;
    } cases[] = {
        {"const a = []; a.length = 4294967295; ({kind: 'invoke', args: {a}})", kNotJsonText},
        {"const o = {}; for (let i = 0; i < 200000; i++) o['m' + i] = i; o", kNotJsonText},
        {"[1, 2]", kNotJsonText},
        {"2026", kNotJsonText},
        {"'{\"kind\": \"print\"}\\uD800'", kNotUnicodeText},  // cut off at the surrogate
        {"'{\"kind\": '", kNotJsonText},
    };
    for (const auto& c : cases) {
        const auto read = try_raw_source(c.source);
        ASSERT_FALSE(read.ok()) << c.source;
        EXPECT_EQ(read.error(), c.refusal) << c.source;
    }
    EXPECT_EQ(try_raw_source("'{\"kind\": \"print\"}'").value(), json({{"kind", "print"}}));
}

}  // namespace
}  // namespace slantfors
