#include "app/rain_look.hh"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace slantfors {
namespace {

TEST(RainLook, ReadsTheLookThePageSends) {
    const auto look = read_rain_look(nlohmann::json::parse(R"({
        "fade": [240, 240, 240, 0.08], "glyph": [0, 204, 102, 1], "opacity": 0.06,
        "top": 700, "strips": [[0, 700, 12, 54], [0, 754, 1280, 0], [0, 754, 1280, 6]]})"));
    ASSERT_TRUE(look);
    EXPECT_DOUBLE_EQ(look->fade.red, 240.0 / 255);
    EXPECT_DOUBLE_EQ(look->fade.alpha, 0.08);
    EXPECT_DOUBLE_EQ(look->glyph.green, 204.0 / 255);
    EXPECT_DOUBLE_EQ(look->opacity, 0.06);
    EXPECT_EQ(look->band_top, 700);
    // The strip without area is dropped.
    EXPECT_EQ(look->strips, (std::vector<RainStrip>{{0, 700, 12, 54}, {0, 754, 1280, 6}}));
}

TEST(RainLook, RefusesALookWithAnyPartMissingOrOutOfRange) {
    const char* looks[] = {
        R"([])",
        R"({"glyph": [0, 0, 0, 1], "opacity": 0.06, "top": 0, "strips": []})",
        R"({"fade": [0, 0, 0], "glyph": [0, 0, 0, 1], "opacity": 0.06, "top": 0, "strips": []})",
        R"({"fade": [0, 0, 256, 1], "glyph": [0, 0, 0, 1], "opacity": 0.06, "top": 0, "strips": []})",
        R"({"fade": [0, 0, 0, 1], "glyph": [0, 0, 0, 2], "opacity": 0.06, "top": 0, "strips": []})",
        R"({"fade": [0, 0, 0, 1], "glyph": [0, 0, 0, 1], "opacity": 1.5, "top": 0, "strips": []})",
        R"({"fade": [0, 0, 0, 1], "glyph": [0, 0, 0, 1], "opacity": 0.06, "top": -1, "strips": []})",
        R"({"fade": [0, 0, 0, 1], "glyph": [0, 0, 0, 1], "opacity": 0.06, "top": 0})",
        R"({"fade": [0, 0, 0, 1], "glyph": [0, 0, 0, 1], "opacity": 0.06, "top": 0,
            "strips": [[0, 0, "12", 5]]})",
        R"({"fade": [0, 0, 0, 1], "glyph": [0, 0, 0, 1], "opacity": 0.06, "top": 0,
            "strips": [[0, 0, 1e9, 5]]})",
    };
    for (const char* text : looks) {
        EXPECT_FALSE(read_rain_look(nlohmann::json::parse(text))) << text;
    }
}

}  // namespace
}  // namespace slantfors
