#pragma once

#include <string_view>

namespace slantfors {

// Strict UTF-8: no overlong forms, no surrogate code points, nothing above U+10FFFF,
// no truncated sequence at the end.
bool is_valid_utf8(std::string_view bytes);

}  // namespace slantfors
