#pragma once
// How the page wants the backdrop drawn: the theme's veil and digit colours,
// the opacity the backdrop shows with, where its band begins, and the strips
// of the band that the frame leaves open. The page measures; the host draws.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "app/rain_fall.hh"

namespace slantfors {

struct RainColour {
    double red = 0;  // each 0..1
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const RainColour&) const = default;
};

struct RainStrip {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const RainStrip&) const = default;
};

struct RainLook {
    RainColour fade;
    RainColour glyph;
    double opacity = 0;
    int band_top = 0;
    std::vector<RainStrip> strips;  // within the band

    bool operator==(const RainLook&) const = default;
};

// Whether a digit's cell, generously taken, reaches into the strip: a frame
// changes the strip's pixels only while a digit has reached it within the
// frames a veil needs to fade it out.
bool glyph_meets(const RainGlyph& glyph, const RainStrip& strip);

// Reads {fade: [r, g, b, a], glyph: [r, g, b, a], opacity, top, strips: [[x, y,
// w, h], …]}, channels 0..255 and alpha 0..1. Nothing when any part is missing
// or out of range; strips without area are dropped.
std::optional<RainLook> read_rain_look(const nlohmann::json& value);

// The page measures in its own (CSS) pixels; the host draws in the window's,
// `zoom_percent` of them to each of the page's. Every edge of a strip is the
// edge of something the page shows or of the band, so each strip shrinks to
// the window pixels it wholly holds: a pixel the page only partly covers
// stays covered.
RainLook in_window_pixels(const RainLook& look, int zoom_percent);

}  // namespace slantfors
