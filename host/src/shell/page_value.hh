#pragma once
// A request the page posted, read into JSON for the command table.

#include <jsc/jsc.h>

#include <nlohmann/json.hpp>

#include "app/page_message.hh"
#include "app/result.hh"

namespace slantfors {

// The page side of the bridge posts every request as JSON text. Its length is
// looked at before a byte is copied out of the engine, and the text is then
// checked in one pass (check_page_message) before anything is built from it.
// Anything but a text is refused at once (kNotJsonText): read member by member, a list of ten
// million holes or an object of 200 000 members held the host for seconds.
//
// Fails with kNotUnicodeText when the text holds a lone UTF-16 surrogate, which
// the engine's conversion would silently cut off there, and with the check's
// refusal otherwise; both before anything is done with the request.
Result<nlohmann::json> read_page_value(JSCValue* value, const PageMessageLimits& limits = {});

}  // namespace slantfors
