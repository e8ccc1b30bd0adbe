#include "app/start_address.hh"

namespace slantfors {

std::string start_address(std::string_view base, bool mark_first_sheet,
                          std::string_view recovered_reason) {
    std::string address(base);
    char separator = '?';
    auto add = [&](std::string_view part) {
        address += separator;
        address += part;
        separator = '&';
    };
    if (mark_first_sheet) add("mark-first-sheet");
    if (!recovered_reason.empty()) add("recovered=" + std::string(recovered_reason));
    return address;
}

}  // namespace slantfors
