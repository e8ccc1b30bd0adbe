#pragma once

namespace slantfors {

inline constexpr const char* kProductName = "Slantfors";
// From the project's version in CMakeLists.txt, so that --version, the About box,
// the package and the AppStream releases cannot disagree.
inline constexpr const char* kVersion = SLANTFORS_VERSION;
inline constexpr const char* kExecutableName = "slantfors";
// Names the per-application folders (window state, web view data) and the desktop entry.
inline constexpr const char* kApplicationId = "se.slantfors.slantfors";
inline constexpr const char* kMainWindowLabel = "main";

}  // namespace slantfors
