/*
 * Reads the page's JSON backdrop description into a RainLook, scales it to window pixels and tests
 * digits against its strips. Every number is range-checked before it is kept, so a look is read
 * whole or refused. in_window_pixels shrinks each strip inward to whole window pixels, and
 * glyph_meets compares RainFall glyphs against those strips.
 */
#include "app/rain_look.hh"

#include <nlohmann/json.hpp>

namespace slantfors {
namespace {

using nlohmann::json;

// A window is never wider or taller than this many pixels.
constexpr double kMaxPixels = 1 << 16;

// Both bounds are inclusive; the negated test also turns away NaN, which fails every comparison.
std::optional<double> number_in(const json& value, double low, double high) {
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!(number >= low && number <= high)) return std::nullopt;
    return number;
}

std::optional<RainColour> read_colour(const json& value) {
    if (!value.is_array() || value.size() != 4) return std::nullopt;
    const auto red = number_in(value[0], 0, 255);
    const auto green = number_in(value[1], 0, 255);
    const auto blue = number_in(value[2], 0, 255);
    const auto alpha = number_in(value[3], 0, 1);
    if (!red || !green || !blue || !alpha) return std::nullopt;
    // Channels become fractions of 255, so 51 gives 0.2; alpha is kept as read.
    return RainColour{*red / 255, *green / 255, *blue / 255, *alpha};
}

std::optional<RainStrip> read_strip(const json& value) {
    if (!value.is_array() || value.size() != 4) return std::nullopt;
    int parts[4];
    for (int i = 0; i < 4; ++i) {
        const auto number = number_in(value[i], 0, kMaxPixels);
        if (!number) return std::nullopt;
        // The cast truncates, so 3.7 page pixels become 3.
        parts[i] = static_cast<int>(*number);
    }
    return RainStrip{parts[0], parts[1], parts[2], parts[3]};
}

// Whole percent keeps 150 % of 3 px at exactly 4.5, where a double's 1.5
// would round the same edge either way from one strip to the next.
int window_edge(int page_pixels, int zoom_percent, bool round_up) {
    const long long hundredths = static_cast<long long>(page_pixels) * zoom_percent;
    const long long whole = hundredths / 100;
    // Example: 3 px at 150 % is 450 hundredths; whole is 4, and a round_up edge moves to 5.
    return static_cast<int>(round_up && hundredths % 100 != 0 ? whole + 1 : whole);
}

}  // namespace

RainLook in_window_pixels(const RainLook& look, int zoom_percent) {
    RainLook scaled = look;
    // The band's top rounds down, so the band never starts below the page's edge.
    scaled.band_top = window_edge(look.band_top, zoom_percent, false);
    scaled.strips.clear();
    for (const RainStrip& strip : look.strips) {
        const int left = window_edge(strip.x, zoom_percent, true);
        const int top = window_edge(strip.y, zoom_percent, true);
        const int right = window_edge(strip.x + strip.width, zoom_percent, false);
        const int bottom = window_edge(strip.y + strip.height, zoom_percent, false);
        // Example at 125 %: x 1, width 1 gives left 2 and right 2, so the strip holds no whole
        // pixel and is dropped; at 150 % it keeps left 2, width 1.
        if (right > left && bottom > top) {
            scaled.strips.push_back({left, top, right - left, bottom - top});
        }
    }
    return scaled;
}

bool glyph_meets(const RainGlyph& glyph, const RainStrip& strip) {
    const double left = glyph.x;
    const double right = glyph.x + kRainColumnWidth;
    const double top = glyph.y - kRainFontSize;
    // The cell runs from a font size above the baseline to half a font size below it, and is one
    // column wide.
    const double bottom = glyph.y + kRainFontSize / 2.0;
    return left < strip.x + strip.width && right > strip.x && top < strip.y + strip.height &&
           bottom > strip.y;
}

std::optional<RainLook> read_rain_look(const json& value) {
    if (!value.is_object()) return std::nullopt;
    RainLook look;
    const auto fade = read_colour(value.value("fade", json()));
    const auto glyph = read_colour(value.value("glyph", json()));
    const auto opacity = number_in(value.value("opacity", json()), 0, 1);
    const auto top = number_in(value.value("top", json()), 0, kMaxPixels);
    const json strips = value.value("strips", json());
    // A missing key reads as null, which fails its check, so the whole look is refused.
    if (!fade || !glyph || !opacity || !top || !strips.is_array()) return std::nullopt;
    look.fade = *fade;
    look.glyph = *glyph;
    look.opacity = *opacity;
    look.band_top = static_cast<int>(*top);
    for (const json& item : strips) {
        const auto strip = read_strip(item);
        if (!strip) return std::nullopt;
        // One malformed strip refuses the whole look; a well-formed one without area is only
        // skipped.
        if (strip->width > 0 && strip->height > 0) look.strips.push_back(*strip);
    }
    return look;
}

}  // namespace slantfors
