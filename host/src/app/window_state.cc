/*
 * Reads and writes per-label window geometry in one JSON object, each label mapping to an entry
 * with a size, an optional position and four flags. Reading goes through read_state_object, which
 * never fails, then geometry_from, which repairs each field from the defaults. Writing reads the
 * same object, replaces one label's entry with entry_from's output and writes the whole object
 * back atomically.
 */
#include "app/window_state.hh"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "app/atomic_write.hh"
#include "app/file_io.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using nlohmann::json;

// A size or position beyond this is a damaged file, not a screen.
constexpr long long kLargestPlausible = 100000;

std::optional<int> plausible_int(const json& entry, const char* name) {
    const auto found = entry.find(name);
    if (found == entry.end()) return std::nullopt;
    // nlohmann stores non-negative integers as unsigned, so that case comes first; floats, strings
    // and other types give nothing, and both branches keep the value within plus or minus 100000,
    // which fits an int.
    if (found->is_number_unsigned()) {
        const auto value = found->get<unsigned long long>();
        if (value > static_cast<unsigned long long>(kLargestPlausible)) return std::nullopt;
        return static_cast<int>(value);
    }
    if (found->is_number_integer()) {
        const auto value = found->get<long long>();
        if (value < -kLargestPlausible || value > kLargestPlausible) return std::nullopt;
        return static_cast<int>(value);
    }
    return std::nullopt;
}

bool flag(const json& entry, const char* name, bool fallback) {
    const auto found = entry.find(name);
    // A missing value, or one that is not a boolean such as 1 or "true", falls back rather than
    // failing.
    return found != entry.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

// The whole file as an object, or an empty one when it is missing or damaged:
// the window state is a convenience and never worth an error.
json read_state_object(const fs::path& file) {
    const auto text = read_text_file(file);
    if (!text.ok()) return json::object();
    // Without exceptions a parse error gives a discarded value, which is no object, so it also
    // becomes the empty object; a later write then drops a damaged file's other entries.
    json document = json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
    return document.is_object() ? document : json::object();
}

WindowGeometry geometry_from(const json& entry) {
    WindowGeometry geometry;
    // A missing or implausible size keeps the default, then both sizes are raised to the minimum:
    // width 600 becomes 900, width 200000 becomes 1280.
    geometry.width =
        std::max(plausible_int(entry, "width").value_or(geometry.width), kMinWindowWidth);
    geometry.height =
        std::max(plausible_int(entry, "height").value_or(geometry.height), kMinWindowHeight);
    geometry.x = plausible_int(entry, "x");
    geometry.y = plausible_int(entry, "y");
    // A position needs both halves; one alone would place the window by accident.
    if (!geometry.x || !geometry.y) geometry.x = geometry.y = std::nullopt;
    geometry.maximized = flag(entry, "maximized", geometry.maximized);
    geometry.fullscreen = flag(entry, "fullscreen", geometry.fullscreen);
    geometry.visible = flag(entry, "visible", geometry.visible);
    geometry.decorations = flag(entry, "decorations", geometry.decorations);
    return geometry;
}

json entry_from(const WindowGeometry& geometry) {
    json entry = {{"width", geometry.width},         {"height", geometry.height},
                  {"maximized", geometry.maximized}, {"fullscreen", geometry.fullscreen},
                  {"visible", geometry.visible},     {"decorations", geometry.decorations}};
    // The position is written only as a pair, matching how geometry_from reads it back.
    if (geometry.x && geometry.y) {
        entry["x"] = *geometry.x;
        entry["y"] = *geometry.y;
    }
    return entry;
}

}  // namespace

fs::path window_state_file(const fs::path& app_config_dir) {
    return app_config_dir / std::string(kWindowStateFileName);
}

std::optional<WindowGeometry> read_window_state(const fs::path& file, std::string_view label) {
    const json state = read_state_object(file);
    const auto entry = state.find(std::string(label));
    // An entry that is not an object, such as a number, counts as no entry.
    if (entry == state.end() || !entry->is_object()) return std::nullopt;
    return geometry_from(*entry);
}

bool write_window_state(const fs::path& file, std::string_view label,
                        const WindowGeometry& geometry) {
    json state = read_state_object(file);
    state[std::string(label)] = entry_from(geometry);
    std::string text;
    try {
        text = state.dump(2);
    } catch (const json::exception&) {
        return false;  // a label that is not UTF-8 cannot be written as JSON
    }
    if (file.has_parent_path()) create_folders(file.parent_path());
    return write_file_atomically(file, text).ok();
}

}  // namespace slantfors
