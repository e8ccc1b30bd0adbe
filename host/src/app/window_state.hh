#pragma once
// The window's remembered geometry, kept in ".window-state.json" in the
// application's configuration folder, keyed by window label.

#include <filesystem>
#include <optional>
#include <string_view>

namespace slantfors {

struct WindowGeometry {
    int width = 1280;
    int height = 800;
    std::optional<int> x;  // no position: centre on the screen
    std::optional<int> y;
    bool maximized = false;
    bool fullscreen = false;
    bool visible = true;
    bool decorations = true;

    bool operator==(const WindowGeometry&) const = default;
};

inline constexpr std::string_view kWindowStateFileName = ".window-state.json";

// The state file inside the application's configuration folder.
std::filesystem::path window_state_file(const std::filesystem::path& app_config_dir);

// Nothing when the file is missing, unreadable or holds no usable entry for the label.
// Sizes below the minimum are raised to it.
std::optional<WindowGeometry> read_window_state(const std::filesystem::path& file,
                                                std::string_view label);

// Writes the label's entry (keeping other labels' entries), creating the folder.
// Returns false when it could not be written.
bool write_window_state(const std::filesystem::path& file, std::string_view label,
                        const WindowGeometry& geometry);

inline constexpr int kMinWindowWidth = 900;
inline constexpr int kMinWindowHeight = 500;

}  // namespace slantfors
