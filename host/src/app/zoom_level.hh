#pragma once
// The page's zoom, in whole percent: the steps the "Visa" menu takes, the level
// the settings record keeps, and what the window needs at a level to show the
// whole page.

#include <optional>

#include "app/settings_record.hh"

namespace slantfors {

enum class ZoomStep { in, out, normal };

inline constexpr int kNormalZoomPercent = 100;
inline constexpr int kZoomStepPercent = 10;
inline constexpr int kLeastZoomPercent = 70;
inline constexpr int kMostZoomPercent = 200;

// The level one step from `percent`; at either end the level stays.
int zoom_after(int percent, ZoomStep step);

// The record keeps the level as the engine's factor (1.2 for 120 %). A record
// without one, or with something that is not a number, means 100 %; any other
// number is taken to the nearest step within bounds.
int zoom_percent_in(const SettingsRecord& record);

// The factor the engine and the record take for a level.
double zoom_factor(int percent);

struct WindowSize {
    int width = 0;
    int height = 0;

    bool operator==(const WindowSize&) const = default;
};

// The window's least size at a level: the normal least size grown with the
// page, but never past `room` (the screen's work area, when known), where a
// window could no longer be placed at all.
WindowSize least_window_size(int percent, std::optional<WindowSize> room);

}  // namespace slantfors
