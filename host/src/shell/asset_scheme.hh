#pragma once
// Serves the interface from the executable's asset table under our own scheme.

#include <webkit2/webkit2.h>

namespace slantfors {

inline constexpr const char* kAppScheme = "slantfors";
// A host in the address gives the page a real origin; without one module imports
// count as cross-origin.
inline constexpr const char* kAppOrigin = "slantfors://main";
inline constexpr const char* kStartUri = "slantfors://main/index.html";

void register_asset_scheme(WebKitWebContext* context);

}  // namespace slantfors
