#include "app/rain_fall.hh"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace slantfors {
namespace {

// Chance as the test dictates it: the queued numbers first, then `rest`.
struct ScriptedChance {
    std::deque<double> queued;
    double rest = 0.25;
    double operator()() {
        if (queued.empty()) return rest;
        const double next = queued.front();
        queued.pop_front();
        return next;
    }
};

TEST(RainFall, OneColumnEvery24PixelsFallingSixPixelsAFrame) {
    auto chance = std::make_shared<ScriptedChance>();
    // Three columns in 80 px; their heads start at rows 0.5, 25 and 50 of 800 / 12.
    chance->queued = {0.5 / (800.0 / 12), 25 / (800.0 / 12), 50 / (800.0 / 12)};
    RainFall fall([chance] { return (*chance)(); });
    fall.resize(80, 800);

    const RainFrame first = fall.step(0);
    ASSERT_EQ(first.glyphs.size(), 3u);
    EXPECT_TRUE(first.veil);
    EXPECT_DOUBLE_EQ(first.glyphs[0].x, 0);
    EXPECT_DOUBLE_EQ(first.glyphs[1].x, 24);
    EXPECT_DOUBLE_EQ(first.glyphs[2].x, 48);
    EXPECT_DOUBLE_EQ(first.glyphs[1].y, 300);
    EXPECT_EQ(first.glyphs[0].digit, '0');  // chance below one half

    chance->rest = 0.75;
    const RainFrame second = fall.step(0);
    EXPECT_DOUBLE_EQ(second.glyphs[1].y, 306);
    EXPECT_EQ(second.glyphs[1].digit, '1');
}

TEST(RainFall, OnlyDigitsThatReachIntoTheBandAreDrawn) {
    // One column whose head starts at row 40 (y 480); the band begins at 600.
    auto chance = std::make_shared<ScriptedChance>();
    chance->queued = {40 / (700.0 / 12)};
    RainFall fall([chance] { return (*chance)(); });
    fall.resize(24, 700);
    int frames_before = 0;
    while (fall.step(600).glyphs.empty()) ++frames_before;
    // 480 + 6 a frame passes 600 in the 22nd frame.
    EXPECT_EQ(frames_before, 21);
    // A digit whose baseline lies below the window still shows its top.
    double last = 0;
    for (RainFrame frame = fall.step(600); !frame.glyphs.empty(); frame = fall.step(600)) {
        last = frame.glyphs.front().y;
    }
    EXPECT_GT(last, 700);
    EXPECT_LT(last - kRainFontSize, 700);
}

TEST(RainFall, AQuietBandStopsItsVeilUntilADigitOrAClearingComes) {
    // One column that falls out of the window, held there by chance that
    // never sends it back.
    auto chance = std::make_shared<ScriptedChance>();
    chance->queued = {0.99};
    chance->rest = 0.5;
    RainFall fall([chance] { return (*chance)(); });
    fall.resize(24, 120);
    RainFrame frame = fall.step(0);
    while (!frame.glyphs.empty()) frame = fall.step(0);
    // The first frame without a digit veils, and so do the next 59.
    int veiled = 1;
    while (fall.step(0).veil) ++veiled;
    EXPECT_EQ(veiled, 60);
    EXPECT_TRUE(fall.at_rest());
    EXPECT_FALSE(fall.step(0).veil);

    fall.band_cleared();
    EXPECT_FALSE(fall.at_rest());
    EXPECT_TRUE(fall.step(0).veil);
}

TEST(RainFall, BelowTheWindowAColumnComesBackOnlyOnRareChance) {
    auto chance = std::make_shared<ScriptedChance>();
    chance->queued = {0.99};  // the head starts at the bottom
    chance->rest = 0.5;
    RainFall fall([chance] { return (*chance)(); });
    fall.resize(24, 120);
    while (!fall.step(0).glyphs.empty()) {
    }
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(fall.step(0).glyphs.empty());
    // The digit's chance, then the return's.
    chance->queued = {0.5, 0.995};
    fall.step(0);
    const RainFrame back = fall.step(0);
    ASSERT_EQ(back.glyphs.size(), 1u);
    EXPECT_DOUBLE_EQ(back.glyphs[0].y, 6);
}

}  // namespace
}  // namespace slantfors
