#include "app/page_message.hh"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;

namespace slantfors {
namespace {

std::string repeated(std::string_view part, std::size_t times) {
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

std::string nested(int levels, std::string_view bottom) {
    return repeated("[", levels) + std::string(bottom) + repeated("]", levels);
}

TEST(PageMessage, ReadsWhatTheBridgePosts) {
    const char* const texts[] = {
        R"({"kind":"invoke","command":"save_data","args":{"year":2026,"data":"{\"a\":1}"}})",
        R"([1,-2,2.5,0,4294967296,1e21,-1.5E-3,null,true,false])",
        R"({"text":"å\u00e4\ud83d\ude00\n\t\"\\\/","":""})",
        " { \"spaced\" : [ 1 , 2 ] } ",
        R"({"nested":[[{"deep":["x"]}]]})",
    };
    for (const char* text : texts) {
        const auto read = read_page_message(text);
        ASSERT_TRUE(read.ok()) << text << ": " << read.error();
        EXPECT_EQ(read.value(), json::parse(text)) << text;
    }
    EXPECT_TRUE(read_page_message("2026").value().is_number_unsigned());
}

TEST(PageMessage, RefusesWhatIsNotWellFormedOrNotUnicode) {
    const struct {
        std::string text;
        std::string_view refusal;
    } cases[] = {
        {"", kNotJsonText},
        {"{\"a\":1", kNotJsonText},
        {"[1,]", kNotJsonText},
        {"{'a':1}", kNotJsonText},
        {"[01]", kNotJsonText},
        {"[1.]", kNotJsonText},
        {"[tru]", kNotJsonText},
        {"[\"a\nb\"]", kNotJsonText},  // a control character unescaped
        {"[\"\\x\"]", kNotJsonText},
        {"[\"\\u12\"]", kNotJsonText},
        {"[1] [2]", kNotJsonText},
        {"[\"\\uD800\"]", kNotUnicodeText},  // a high half alone
        {"[\"\\uDC00\"]", kNotUnicodeText},  // a low half alone
        {"[\"\\uD83D\\u0041\"]", kNotUnicodeText},
        {"[\"\\uDE00\\uD83D\"]", kNotUnicodeText},    // both halves, in the wrong order
        {"{\"year\\uD800\":1}", kNotUnicodeText},     // in a member name
        {"[\"\xFF\"]", kNotUnicodeText},              // no UTF-8 byte
        {"[\"\xC3\"]", kNotUnicodeText},              // cut short
        {"[\"\xC0\xAF\"]", kNotUnicodeText},          // overlong
        {"[\"\xED\xA0\x80\"]", kNotUnicodeText},      // a surrogate as UTF-8
        {"[\"\xF4\x90\x80\x80\"]", kNotUnicodeText},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        const auto read = read_page_message(c.text);
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error(), c.refusal) << c.text;
    }
}

TEST(PageMessage, RefusesBeyondTheLimits) {
    PageMessageLimits small;
    small.longest_message = 40;
    small.longest_list = 4;
    small.most_members = 3;
    small.most_values = 20;
    small.most_text_bytes = 10;
    small.deepest = 3;
    const struct {
        std::string text;
        std::optional<std::string_view> refusal;
    } cases[] = {
        {"[1,2,3,4]", std::nullopt},
        {"[1,2,3,4,5]", kTooLargeText},
        {R"({"a":1,"b":2,"c":3})", std::nullopt},
        {R"({"a":1,"b":2,"c":3,"d":4})", kTooLargeText},
        {R"(["0123456789"])", std::nullopt},
        {R"(["0123456789x"])", kTooLargeText},
        {R"(["01234","567890"])", kTooLargeText},  // counted over the whole message
        {R"({"abcdef":"12345"})", kTooLargeText},  // member names count as text
        {"[\"\\u00e5\\u00e5\\u00e5\\u00e5\\u00e5\"]", std::nullopt},  // ten bytes as UTF-8
        {"[\"\\u00e5\\u00e5\\u00e5\\u00e5\\u00e5a\"]", kTooLargeText},
        {"[[1,2],[3,4],[5,6]]", std::nullopt},
        {"[[1,2,3,4],[1,2,3,4],[1,2,3,4],[1,2,3,4]]", kTooLargeText},  // 21 values
        {nested(3, "1"), std::nullopt},
        {nested(4, "1"), kTooDeepText},
        {nested(4, "\"\\uD800\""), kTooDeepText},  // refused, never read as null
        {"[" + repeated(" ", 40) + "]", kTooLargeText},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_page_message(c.text, small).refusal, c.refusal) << c.text;
    }
}

// The check reads the text once and stops at the first excess, so what a
// hostile page sends costs the host no more than reading up to that point:
// the work is counted here, the time is measured in bench.
TEST(PageMessage, TheCheckStopsAtTheFirstExcess) {
    std::string members = "{";
    for (int i = 0; i < 200000; ++i) members += "\"m" + std::to_string(i) + "\":" + "1,";
    members.back() = '}';
    const std::string holes = "[" + repeated("null,", 10000000) + "null]";
    const std::string deep = nested(40, "\"\\uD800\"");
    const struct {
        const char* what;
        const std::string& text;
        std::string_view refusal;
        std::size_t most_read;
    } cases[] = {
        // Up to the 10 001st member (each "mNNNN":1, at most 11 bytes).
        {"200 000 members", members, kTooLargeText, 10001 * 11},
        {"a list of 10^7 nulls", holes, kTooLargeText, 10001 * 5 + 1},
        {"a lone surrogate 40 deep", deep, kTooDeepText, 34},
    };
    for (const auto& c : cases) {
        const MessageCheck check = check_page_message(c.text);
        EXPECT_EQ(check.refusal, c.refusal) << c.what;
        EXPECT_LE(check.bytes_read, c.most_read) << c.what << " of " << c.text.size() << " bytes";
    }
    // Beyond the transport limit nothing is read at all.
    const std::string huge(PageMessageLimits{}.longest_message + 1, ' ');
    EXPECT_EQ(check_page_message(huge).bytes_read, 0u);
    // An accepted message is read once, front to back.
    const std::string year =
        R"({"kind":"invoke","args":{"data":")" + repeated("x\\\"å", 1000000) + "\"}}";
    const MessageCheck accepted = check_page_message(year);
    EXPECT_EQ(accepted.refusal, std::nullopt);
    EXPECT_EQ(accepted.bytes_read, year.size());
}

// The engine cuts a text at a lone surrogate; the units it should have had
// tell such a text from a whole one.
TEST(PageMessage, CountsTheUtf16UnitsOfTheText) {
    EXPECT_EQ(check_page_message(R"(["abc"])").utf16_units, 7u);
    EXPECT_EQ(check_page_message(R"(["åä"])").utf16_units, 6u);
    EXPECT_EQ(check_page_message(R"(["😀"])").utf16_units, 6u);
    EXPECT_EQ(read_page_message(R"(["😀"])", {}, 6u).value(), json::array({"😀"}));
    EXPECT_EQ(read_page_message(R"(["😀"])", {}, 7u).error(), kNotUnicodeText);
}

}  // namespace
}  // namespace slantfors
