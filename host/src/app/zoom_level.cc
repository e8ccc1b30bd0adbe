/*
 * Converts between the zoom in whole percent, the factor the engine and the record take, and the
 * window's least size, holding every level within 70 to 200 %.
 */
#include "app/zoom_level.hh"

#include <algorithm>
#include <cmath>

#include "app/window_state.hh"

namespace slantfors {
namespace {

int within_bounds(int percent) { return std::clamp(percent, kLeastZoomPercent, kMostZoomPercent); }

int scaled(int pixels, int percent) {
    // Rounded to the nearest pixel: 800 pixels at 115 % gives 920.
    return static_cast<int>(std::lround(static_cast<double>(pixels) * percent / 100.0));
}

}  // namespace

int zoom_after(int percent, ZoomStep step) {
    switch (step) {
        case ZoomStep::in:
            // At 200 % a step in gives 210, clamped back to 200, so the level stays.
            return within_bounds(percent + kZoomStepPercent);
        case ZoomStep::out:
            return within_bounds(percent - kZoomStepPercent);
        case ZoomStep::normal:
            break;
    }
    return kNormalZoomPercent;
}

int zoom_percent_in(const SettingsRecord& record) {
    if (!record.zoom || !std::isfinite(*record.zoom)) return kNormalZoomPercent;
    // A factor of 1.234 gives 12.34, rounded to 12 steps, so 120 %; a factor of 5 gives 500,
    // clamped to 200.
    const double steps = std::round(*record.zoom * 100.0 / kZoomStepPercent);
    // Clamped as a double first: a huge factor must not overflow the int.
    const double percent =
        std::clamp(steps * kZoomStepPercent, double{kLeastZoomPercent}, double{kMostZoomPercent});
    return static_cast<int>(percent);
}

double zoom_factor(int percent) { return within_bounds(percent) / 100.0; }

WindowSize least_window_size(int percent, std::optional<WindowSize> room) {
    WindowSize size{scaled(kMinWindowWidth, percent), scaled(kMinWindowHeight, percent)};
    if (room && room->width > 0 && room->height > 0) {
        size.width = std::min(size.width, room->width);
        size.height = std::min(size.height, room->height);
    }
    // Never below the normal least size: at 70 % the scaled size is smaller and the normal one
    // wins, even when `room` is smaller still.
    return {std::max(size.width, kMinWindowWidth), std::max(size.height, kMinWindowHeight)};
}

}  // namespace slantfors
