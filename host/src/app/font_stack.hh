#pragma once
// The interface's monospaced font stack as this desktop can honour it.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace slantfors {

// The families the look prefers, in its order, ahead of the two the style
// sheet always names ('Courier New', which fontconfig maps to a metric twin,
// and the generic monospace). They ship with other systems and are seldom
// installed here; the engine spends milliseconds of font matching on every
// family it looks up and misses, for each size and weight, so the page only
// names the ones that are present.
inline constexpr std::array<std::string_view, 4> kPreferredMonospaceFamilies{
    "SF Mono", "Menlo", "Monaco", "Cascadia Code"};

// A style rule that puts the installed preferred families ahead of the style
// sheet's own stack, or nothing when none is installed.
std::optional<std::string> font_stack_style(
    const std::function<bool(std::string_view family)>& installed);

}  // namespace slantfors
