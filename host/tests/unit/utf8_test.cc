/*
 * Runs a table of byte strings through is_valid_utf8, each row paired with the verdict it must
 * get.
 */
#include "app/utf8.hh"

#include <gtest/gtest.h>

#include <string>

namespace slantfors {
namespace {

struct Utf8Case {
    std::string bytes;
    bool valid;
    // Streamed into the failure message, so a failing row names itself.
    const char* why;
};

TEST(Utf8, StrictValidation) {
    // Valid rows sit on each edge of the encoding: the smallest and largest code point of each
    // length, and both sides of the surrogate range. Invalid rows step just past those edges, so
    // an off-by-one in a range check fails a row. The NUL row is given an explicit length of 3
    // because a plain literal would end at the NUL.
    const Utf8Case cases[] = {
        {"", true, "empty"},
        {"Hyra 8500", true, "ASCII"},
        {std::string("a\0b", 3), true, "NUL is a character like any other"},
        {"\xC2\x80", true, "U+0080, smallest two-byte"},
        {"\xC3\x85ngby", true, "Å"},
        {"\xE0\xA0\x80", true, "U+0800, smallest three-byte"},
        {"\xE2\x82\xAC", true, "€"},
        {"\xED\x9F\xBF", true, "U+D7FF, just below the surrogates"},
        {"\xEE\x80\x80", true, "U+E000, just above the surrogates"},
        {"\xEF\xBF\xBF", true, "U+FFFF"},
        {"\xF0\x90\x80\x80", true, "U+10000, smallest four-byte"},
        {"\xF0\x9F\x98\x80", true, "emoji"},
        {"\xF4\x8F\xBF\xBF", true, "U+10FFFF, the last code point"},
        {"\x80", false, "continuation byte without a lead"},
        {"\xC0\xAF", false, "overlong '/'"},
        {"\xC1\xBF", false, "overlong two-byte"},
        {"\xE0\x80\xAF", false, "overlong three-byte"},
        {"\xE0\x9F\xBF", false, "overlong three-byte, top of the range"},
        {"\xF0\x80\x80\xAF", false, "overlong four-byte"},
        {"\xF0\x8F\xBF\xBF", false, "overlong four-byte, top of the range"},
        {"\xED\xA0\x80", false, "U+D800, a surrogate"},
        {"\xED\xBF\xBF", false, "U+DFFF, a surrogate"},
        {"\xF4\x90\x80\x80", false, "U+110000, beyond Unicode"},
        {"\xF5\x80\x80\x80", false, "lead byte F5"},
        {"\xFF", false, "lead byte FF"},
        {"\xC3", false, "truncated two-byte at the end"},
        {"\xE2\x82", false, "truncated three-byte at the end"},
        {"\xF0\x9F\x98", false, "truncated four-byte at the end"},
        {"a\xC3(", false, "lead byte followed by ASCII"},
        {"\xE2\x82\x41", false, "third byte not a continuation"},
        {"ok\xC3\x85ok\xFF", false, "valid start, bad end"},
        {"\xE5\xB9\xB4 \xC3\xA5r", true, "mixed scripts"},
    };
    // EXPECT rather than ASSERT, so every failing row is reported, not just the first.
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.why;
    }
}

}  // namespace
}  // namespace slantfors
