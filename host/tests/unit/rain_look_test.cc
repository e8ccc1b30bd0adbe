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

// A bar at page pixels 10..20 under a band from page pixel 4, at 150 %: the
// bar covers window pixels 15..30, so the strips above and below it stop and
// start there, and a strip whose edges fall mid-pixel keeps only whole ones.
TEST(RainLook, StripsFollowTheZoomInWholeWindowPixels) {
    RainLook look;
    look.band_top = 5;
    look.strips = {{0, 5, 101, 5}, {0, 20, 101, 3}, {3, 23, 1, 1}};
    const struct {
        int percent;
        int band_top;
        std::vector<RainStrip> strips;
    } cases[] = {
        {100, 5, {{0, 5, 101, 5}, {0, 20, 101, 3}, {3, 23, 1, 1}}},
        {150, 7, {{0, 8, 151, 7}, {0, 30, 151, 4}, {5, 35, 1, 1}}},
        {200, 10, {{0, 10, 202, 10}, {0, 40, 202, 6}, {6, 46, 2, 2}}},
        // 70 %: the one-pixel strip at 3..4 holds no whole window pixel.
        {70, 3, {{0, 4, 70, 3}, {0, 14, 70, 2}}},
    };
    for (const auto& c : cases) {
        const RainLook scaled = in_window_pixels(look, c.percent);
        EXPECT_EQ(scaled.band_top, c.band_top) << c.percent;
        EXPECT_EQ(scaled.strips, c.strips) << c.percent;
        EXPECT_EQ(scaled.opacity, look.opacity);
    }
}

}  // namespace
}  // namespace slantfors
