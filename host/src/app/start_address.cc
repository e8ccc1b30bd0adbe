/*
 * Builds the address the page loads from: start_address appends each known part to `base`, and
 * query_value percent-encodes the data-move text so it reads back whole.
 */
#include "app/start_address.hh"

namespace slantfors {

std::string query_value(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Read as unsigned so that bytes above 0x7F, as in UTF-8 letters, give a high nibble of 8
        // to F rather than a negative index.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~';
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            // High nibble, then low: a space (0x20) becomes "%20", and "å" becomes "%C3%A5".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0f];
        }
    }
    return encoded;
}

std::string start_address(std::string_view base, bool mark_first_sheet,
                          std::string_view recovered_reason,
                          const std::optional<DataMoveNews>& data_move) {
    std::string address(base);
    char separator = '?';
    // The first part added gets '?' and every later one '&'.
    auto add = [&](std::string_view part) {
        address += separator;
        address += part;
        separator = '&';
    };
    if (mark_first_sheet) add("mark-first-sheet");
    if (!recovered_reason.empty()) add("recovered=" + std::string(recovered_reason));
    if (data_move) {
        add(std::string(data_move->problem ? "data-move-failed=" : "data-moved=") +
            query_value(data_move->text));
    }
    return address;
}

}  // namespace slantfors
