#include "shell/page_value.hh"

#include <string>

#include "shell/gobject_ptr.hh"

namespace slantfors {
namespace {

using nlohmann::json;

// The `length` of a string, without touching its contents.
double length_of(JSCValue* value) {
    GObjectPtr<JSCValue> length(jsc_value_object_get_property(value, "length"));
    return length && jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : 0;
}

}  // namespace

Result<json> read_page_value(JSCValue* value, const PageMessageLimits& limits) {
    if (!value || !jsc_value_is_string(value)) {
        return Result<json>::failure(std::string(kNotJsonText));
    }
    // UTF-8 never takes fewer bytes than UTF-16 units: too long is too long.
    const double units = length_of(value);
    if (units > static_cast<double>(limits.longest_message)) {
        return Result<json>::failure(std::string(kTooLargeText));
    }
    // The engine hands strings over as UTF-8 and stops, without saying so, at a
    // lone surrogate, which has no UTF-8 form; the text then comes back shorter
    // than the page's string was. (JSON.stringify escapes those; a raw one
    // comes only from a page that bypassed the bridge.)
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(bytes ? g_bytes_get_data(bytes, &size) : nullptr);
    const std::string_view text(data ? data : "", data ? size : 0);
    Result<json> read = read_page_message(text, limits, static_cast<std::size_t>(units));
    if (bytes) g_bytes_unref(bytes);
    return read;
}

}  // namespace slantfors
