/*
 * Checks zoom handling from four sides. zoom_after steps a percentage by tens within 70 to 200,
 * and "normal" returns to 100. zoom_percent_in turns a stored factor into such a percentage,
 * rounding to the nearest step and clamping, with a missing or non-finite factor giving 100.
 * read_settings_record keeps the other members when the zoom has the wrong type. least_window_size
 * scales a 900×500 base by the percentage, caps it at the screen, and never goes below the base.
 */
#include "app/zoom_level.hh"

#include <gtest/gtest.h>

#include <limits>

namespace slantfors {
namespace {

TEST(ZoomLevel, StepsOfTenWithinSeventyAndTwoHundred) {
    const struct {
        int from;
        ZoomStep step;
        int to;
    } cases[] = {
        {100, ZoomStep::in, 110},     {190, ZoomStep::in, 200},    {200, ZoomStep::in, 200},
        {100, ZoomStep::out, 90},     {80, ZoomStep::out, 70},     {70, ZoomStep::out, 70},
        {170, ZoomStep::normal, 100}, {70, ZoomStep::normal, 100},
    };
    // The step is printed as its underlying int, since gtest has no printer for the enum.
    for (const auto& c : cases) {
        EXPECT_EQ(zoom_after(c.from, c.step), c.to) << c.from << " " << static_cast<int>(c.step);
    }
}

TEST(ZoomLevel, TheRecordKeepsTheFactorAndAnythingElseMeansNormal) {
    const struct {
        std::optional<double> zoom;
        int percent;
        const char* why;
    } cases[] = {
        {std::nullopt, 100, "no member"},
        {1.2, 120, "a step"},
        {1.2000000000000002, 120, "a step as sums of tenths leave it"},
        {1.26, 130, "between steps: the nearest"},
        {0.1, 70, "below the least"},
        {9.0, 200, "above the most"},
        {1e300, 200, "far above"},
        {-3.0, 70, "negative"},
        {std::numeric_limits<double>::quiet_NaN(), 100, "not a number"},
        {std::numeric_limits<double>::infinity(), 100, "infinite"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zoom_percent_in(SettingsRecord{.zoom = c.zoom}), c.percent) << c.why;
    }
}

// A zoom of the wrong kind must not cost the record its backup folder.
TEST(ZoomLevel, ReadFromTheRecordsText) {
    // The string "1.5" and null are not read as factors, so both give 100, while backup_path "/b"
    // still survives.
    const struct {
        const char* text;
        int percent;
    } cases[] = {
        {R"({"backup_path":"/b","zoom":1.5})", 150},
        {R"({"backup_path":"/b","zoom":"1.5"})", 100},
        {R"({"backup_path":"/b","zoom":null})", 100},
        {R"({"backup_path":"/b"})", 100},
    };
    for (const auto& c : cases) {
        const auto record = read_settings_record(c.text);
        ASSERT_TRUE(record) << c.text;
        EXPECT_EQ(record->backup_path, "/b") << c.text;
        EXPECT_EQ(zoom_percent_in(*record), c.percent) << c.text;
    }
}

TEST(ZoomLevel, TheWindowsLeastSizeGrowsWithThePageWithinTheScreen) {
    const struct {
        int percent;
        std::optional<WindowSize> room;
        WindowSize least;
    } cases[] = {
        {100, std::nullopt, {900, 500}},
        {200, std::nullopt, {1800, 1000}},
        {150, WindowSize{1920, 1080}, {1350, 750}},
        {200, WindowSize{1600, 900}, {1600, 900}},
        // Smaller pages never make the window smaller than at 100 %, nor does
        // a screen smaller than that.
        {70, std::nullopt, {900, 500}},
        {200, WindowSize{800, 400}, {900, 500}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(least_window_size(c.percent, c.room), c.least) << c.percent;
    }
}

}  // namespace
}  // namespace slantfors
