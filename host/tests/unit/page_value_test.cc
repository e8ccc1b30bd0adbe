#include "shell/page_value.hh"

#include <gtest/gtest.h>

#include <string>

#include "shell/gobject_ptr.hh"

using nlohmann::json;

namespace slantfors {
namespace {

// Evaluates `source` in a fresh script context and reads the result.
json read_source(const std::string& source) {
    GObjectPtr<JSCContext> context(jsc_context_new());
    GObjectPtr<JSCValue> value(jsc_context_evaluate(context.get(), source.c_str(), -1));
    return read_page_value(value.get());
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

TEST(PageValue, NestingBeyondAnyMessageReadsAsNull) {
    const json value = read_source("let v = 'bottom'; for (let i = 0; i < 100; i++) v = [v]; v");
    const json* inner = &value;
    int depth = 0;
    while (inner->is_array()) {
        inner = &(*inner)[0];
        ++depth;
    }
    EXPECT_TRUE(inner->is_null());
    EXPECT_LT(depth, 100);
    EXPECT_GT(depth, 3);
}

TEST(PageValue, LongTextArrivesWhole) {
    const json value = read_source("({data: 'x'.repeat(3000000) + '\"\\\\\\n'})");
    const std::string& data = value["data"].get_ref<const std::string&>();
    ASSERT_EQ(data.size(), 3000003u);
    EXPECT_EQ(data.substr(2999999), "x\"\\\n");
}

}  // namespace
}  // namespace slantfors
