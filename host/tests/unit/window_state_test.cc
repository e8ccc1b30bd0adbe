/*
 * Tests the window-state file: its place in the configuration folder, that each labelled geometry
 * survives a write and a read, and that writes keep other labels and create missing folders. It
 * also checks the JSON written and how reading treats damaged or odd content. The fixture tests
 * write under a temporary working folder, so the user's real file is never touched.
 */
#include "app/window_state.hh"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using WindowStateTest = test_support::TempHomeTest;

// Sets only the size and an optional position; every other field keeps WindowGeometry's default.
WindowGeometry geometry(int width, int height, std::optional<int> x = {},
                        std::optional<int> y = {}) {
    WindowGeometry g;
    g.width = width;
    g.height = height;
    g.x = x;
    g.y = y;
    return g;
}

TEST(WindowStateFile, LivesInTheConfigurationFolder) {
    EXPECT_EQ(window_state_file("/home/u/.config/se.slantfors.Slantfors"),
              fs::path("/home/u/.config/se.slantfors.Slantfors/.window-state.json"));
}

// Every case is written to the same file under one label, so each write replaces the one before
// and each read sees only its own case.
TEST_F(WindowStateTest, RoundTrip) {
    // A negative x stands for a screen to the left of the primary one, and it must come back
    // unchanged.
    WindowGeometry moved = geometry(1400, 900, -300, 25);  // left of the primary screen
    moved.maximized = true;
    moved.fullscreen = true;
    moved.visible = false;
    moved.decorations = false;
    const struct {
        WindowGeometry geometry;
        const char* why;
    } cases[] = {
        {WindowGeometry{}, "defaults, no position"},
        {geometry(1280, 800, 10, 20), "with a position"},
        {moved, "every flag turned"},
        {geometry(900, 500, 0, 0), "the minimum at the origin"},
    };
    // The config folder does not exist yet, so the first write must create it.
    const fs::path file = work() / "config" / ".window-state.json";
    for (const auto& c : cases) {
        ASSERT_TRUE(write_window_state(file, "main", c.geometry)) << c.why;
        const auto read = read_window_state(file, "main");
        ASSERT_TRUE(read.has_value()) << c.why;
        EXPECT_EQ(*read, c.geometry) << c.why;
    }
}

TEST_F(WindowStateTest, WritingKeepsOtherLabelsAndCreatesTheFolder) {
    const fs::path file = work() / "a" / "b" / ".window-state.json";
    ASSERT_TRUE(write_window_state(file, "other", geometry(1000, 600, 1, 2)));
    ASSERT_TRUE(write_window_state(file, "main", geometry(1100, 700)));
    ASSERT_TRUE(write_window_state(file, "main", geometry(1200, 750)));
    EXPECT_EQ(read_window_state(file, "other"), geometry(1000, 600, 1, 2));
    EXPECT_EQ(read_window_state(file, "main"), geometry(1200, 750));
    // Only the state file is left in the folder, so the writes leave no other file behind.
    EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{".window-state.json"});
}

TEST_F(WindowStateTest, FileFormatIsAnObjectKeyedByLabel) {
    const fs::path file = work() / ".window-state.json";
    ASSERT_TRUE(write_window_state(file, "main", geometry(1280, 800, 10, 20)));
    // Parsed JSON is compared rather than text, so key order and whitespace may differ.
    const auto written = nlohmann::json::parse(read_bytes(file));
    EXPECT_EQ(written, nlohmann::json::parse(R"({"main":{"width":1280,"height":800,"x":10,"y":20,
        "maximized":false,"fullscreen":false,"visible":true,"decorations":true}})"));
}

// The table gives worked cases. A size of 300 by 200 comes back as 900 by 500, the minimum. A
// width of 200000 is dropped for the default 1280, and a height no integer holds is dropped for
// the default 800. A lone x, or a position far off any screen, gives no position. A flag of the
// wrong type keeps its default while the good flag still counts.
TEST_F(WindowStateTest, ReadingIsLenient) {
    WindowGeometry maximized;
    maximized.maximized = true;
    const struct {
        const char* text;
        std::optional<WindowGeometry> expected;
        const char* why;
    } cases[] = {
        {"", std::nullopt, "empty file"},
        {"{\"main\":{\"width\":", std::nullopt, "cut off"},
        {"\xFF\xFE", std::nullopt, "not text"},
        {"[]", std::nullopt, "not an object"},
        {R"({"other":{"width":1000}})", std::nullopt, "no entry for the label"},
        {R"({"main":5})", std::nullopt, "entry not an object"},
        {R"({"main":{}})", WindowGeometry{}, "every member missing: defaults"},
        {R"({"main":{"width":300,"height":200}})", geometry(900, 500), "raised to the minimum"},
        {R"({"main":{"width":-5,"height":0}})", geometry(900, 500), "nonsense sizes raised"},
        {R"({"main":{"width":200000,"height":700}})", geometry(1280, 700), "absurd width dropped"},
        {R"({"main":{"width":1000,"height":18446744073709551615}})", geometry(1000, 800),
         "absurd height dropped"},
        {R"({"main":{"width":"1000","height":1000.5}})", WindowGeometry{}, "wrong types dropped"},
        {R"({"main":{"x":10}})", WindowGeometry{}, "half a position is none"},
        {R"({"main":{"x":999999,"y":0}})", WindowGeometry{}, "absurd position dropped"},
        {R"({"main":{"x":-1920,"y":-40}})", geometry(1280, 800, -1920, -40),
         "negative positions are screens too"},
        {R"({"main":{"maximized":true,"fullscreen":"yes"}})", maximized, "flag of the wrong type"},
    };
    const fs::path file = work() / ".window-state.json";
    // Checked before the loop, because after the first case's write the file always exists.
    EXPECT_EQ(read_window_state(file, "main"), std::nullopt) << "missing file";
    for (const auto& c : cases) {
        // write_bytes truncates, so each case sees only its own text.
        write_bytes(file, c.text);
        EXPECT_EQ(read_window_state(file, "main"), c.expected) << c.why;
    }
}

// Text that does not parse is replaced whole rather than making the write fail.
TEST_F(WindowStateTest, GarbledFileIsReplacedOnWrite) {
    const fs::path file = work() / ".window-state.json";
    write_bytes(file, "{garbled");
    ASSERT_TRUE(write_window_state(file, "main", geometry(1000, 600)));
    EXPECT_EQ(read_window_state(file, "main"), geometry(1000, 600));
}

TEST_F(WindowStateTest, UnwritableFolderAnswersFalse) {
    // A plain file where the folder must go makes creating the folder fail, and the write answers
    // false instead of throwing.
    write_bytes(work() / "config", "a file where the folder belongs");
    EXPECT_FALSE(
        write_window_state(work() / "config" / ".window-state.json", "main", WindowGeometry{}));
}

}  // namespace
}  // namespace slantfors
