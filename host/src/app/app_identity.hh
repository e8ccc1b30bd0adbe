#pragma once

namespace slantfors {

inline constexpr const char* kProductName = "Slantfors";
inline constexpr const char* kVersion = "0.1.0";
// Names the per-application folders (window state, web view data) and the desktop entry.
inline constexpr const char* kApplicationId = "se.slantfors.slantfors";
inline constexpr const char* kMainWindowLabel = "main";

}  // namespace slantfors
