#include "app/font_stack.hh"

namespace slantfors {

std::optional<std::string> font_stack_style(
    const std::function<bool(std::string_view family)>& installed) {
    std::string families;
    for (std::string_view family : kPreferredMonospaceFamilies) {
        if (!installed(family)) continue;
        families += "'";
        families += family;
        families += "', ";
    }
    if (families.empty()) return std::nullopt;
    // A user-level rule needs !important to win over the page's own value.
    return ":root { --font: " + families + "'Courier New', monospace !important; }";
}

}  // namespace slantfors
