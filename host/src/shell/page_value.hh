#pragma once
// A value the page posted, read into JSON for the command table.

#include <jsc/jsc.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/result.hh"

namespace slantfors {

inline constexpr std::string_view kNotUnicodeText = "the page sent text that is not valid Unicode";
inline constexpr std::string_view kTooLargeText = "the page sent a request that is too large";

// Far beyond any message of ours (the biggest is one year's document as text),
// and small enough that a hostile or broken page cannot stall the host.
struct PageValueLimits {
    std::size_t longest_list = 10000;
    std::size_t most_members = 10000;                // of one object
    std::size_t most_values = 100000;                // in the whole message
    std::size_t most_text_bytes = 64 * 1024 * 1024;  // texts and member names, as UTF-8
};

// Reads the value member by member. A year's document arrives as one long
// string; writing the whole message out as JSON text and parsing it back cost
// more than the save itself. The result is what JSON.stringify and a parse
// would give: integers as integers, NaN and the infinities as null, functions
// and undefined members left out. Nesting deeper than a message ever needs
// reads as null.
//
// Fails with kNotUnicodeText when a text holds a lone UTF-16 surrogate, which
// the engine's conversion would silently cut off there, and with kTooLargeText
// when the message passes a limit; both before anything is done with it.
Result<nlohmann::json> read_page_value(JSCValue* value, const PageValueLimits& limits = {});

}  // namespace slantfors
