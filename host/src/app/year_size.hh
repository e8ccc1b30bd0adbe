#pragma once
// How big a year may be. A year typed by hand is a few hundred KiB; one far
// bigger is a fault, and writing, mirroring or reading it would hold the window.

#include <cstddef>

namespace slantfors {

inline constexpr std::size_t kLargestYearBytes = 32 * 1024 * 1024;

}  // namespace slantfors
