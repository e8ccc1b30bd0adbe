#pragma once
// A request from the page, as the JSON text the page side of the bridge posts.
// Posting text keeps the engine's own copying of the message cheap (one string,
// where a list of ten million holes or an object of 200 000 members took the
// engine seconds to rebuild on the host's side), and lets the host check it in
// one pass that stops at the first limit passed, before anything is built.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "app/result.hh"

namespace slantfors {

inline constexpr std::string_view kNotUnicodeText = "the page sent text that is not valid Unicode";
inline constexpr std::string_view kTooLargeText = "the page sent a request that is too large";
inline constexpr std::string_view kTooDeepText = "the page sent a request nested too deeply";
inline constexpr std::string_view kNotJsonText = "the page sent a request that is not JSON text";

// Far beyond any message of ours (the biggest is one year's document as text,
// at most 32 MiB, which its escapes may make longer), and small enough that a
// hostile or broken page cannot stall the host.
struct PageMessageLimits {
    std::size_t longest_message = 48 * 1024 * 1024;  // the JSON text, in bytes
    std::size_t longest_list = 10000;
    std::size_t most_members = 10000;                // of one object
    std::size_t most_values = 100000;                // in the whole message
    std::size_t most_text_bytes = 48 * 1024 * 1024;  // texts and member names, as UTF-8
    // The bridge's messages are three levels deep; this leaves room and keeps
    // the check's own recursion short.
    int deepest = 32;
};

struct MessageCheck {
    std::optional<std::string_view> refusal;
    // How far into the text the check read: never past the first excess.
    std::size_t bytes_read = 0;
    // The UTF-16 units of the text read, as the page's string had them.
    std::size_t utf16_units = 0;
};

// One pass over the text: well-formed JSON, UTF-8 throughout, no lone surrogate
// in an escape, and within the limits.
MessageCheck check_page_message(std::string_view text, const PageMessageLimits& limits = {});

// The message as JSON, built in the same pass as the check; integers stay
// integers. With `utf16_units`, the number the page's string had: a text the
// engine cut off at a lone surrogate comes out with fewer.
Result<nlohmann::json> read_page_message(std::string_view text,
                                         const PageMessageLimits& limits = {},
                                         std::optional<std::size_t> utf16_units = std::nullopt);

}  // namespace slantfors
