#pragma once
// A value the page posted, read into JSON for the command table.

#include <jsc/jsc.h>

#include <nlohmann/json.hpp>

namespace slantfors {

// Reads the value member by member. A year's document arrives as one long
// string; writing the whole message out as JSON text and parsing it back cost
// more than the save itself. The result is what JSON.stringify and a parse
// would give: integers as integers, NaN and the infinities as null, functions
// and undefined members left out. Nesting deeper than a message ever needs
// reads as null.
nlohmann::json read_page_value(JSCValue* value);

}  // namespace slantfors
