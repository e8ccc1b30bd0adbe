#include "shell/page_value.hh"

#include <cmath>
#include <cstdint>
#include <string>

#include "shell/gobject_ptr.hh"

namespace slantfors {
namespace {

using nlohmann::json;

// The bridge's messages are three levels deep; this leaves room and still
// keeps a hostile page from exhausting the stack.
constexpr int kDeepestNesting = 32;
// Doubles hold every integer up to 2^53 exactly.
constexpr double kLargestExactInteger = 9007199254740992.0;

// What JSON.stringify leaves out of an object.
bool is_left_out(JSCValue* value) {
    return jsc_value_is_undefined(value) || jsc_value_is_function(value);
}

json read_number(double number) {
    if (!std::isfinite(number)) return json();
    if (std::trunc(number) == number && std::fabs(number) <= kLargestExactInteger) {
        if (number >= 0) return json(static_cast<std::uint64_t>(number));
        return json(static_cast<std::int64_t>(number));
    }
    return json(number);
}

json read(JSCValue* value, int depth);

json read_array(JSCValue* array, int depth) {
    GObjectPtr<JSCValue> length_value(jsc_value_object_get_property(array, "length"));
    const double length = jsc_value_to_double(length_value.get());
    json result = json::array();
    for (guint i = 0; i < static_cast<guint>(length); ++i) {
        GObjectPtr<JSCValue> item(jsc_value_object_get_property_at_index(array, i));
        // JSON.stringify writes holes, undefined and functions in a list as null.
        result.push_back(is_left_out(item.get()) ? json() : read(item.get(), depth + 1));
    }
    return result;
}

json read_object(JSCValue* object, int depth) {
    json result = json::object();
    gchar** names = jsc_value_object_enumerate_properties(object);
    for (gchar** name = names; name && *name; ++name) {
        GObjectPtr<JSCValue> member(jsc_value_object_get_property(object, *name));
        if (!is_left_out(member.get())) result[*name] = read(member.get(), depth + 1);
    }
    g_strfreev(names);
    return result;
}

json read(JSCValue* value, int depth) {
    if (depth > kDeepestNesting) return json();
    if (jsc_value_is_string(value)) {
        GCharPtr text(jsc_value_to_string(value));
        return text ? json(std::string(text.get())) : json();
    }
    if (jsc_value_is_number(value)) return read_number(jsc_value_to_double(value));
    if (jsc_value_is_boolean(value)) return json(static_cast<bool>(jsc_value_to_boolean(value)));
    if (jsc_value_is_array(value)) return read_array(value, depth);
    if (jsc_value_is_object(value) && !jsc_value_is_function(value)) {
        return read_object(value, depth);
    }
    return json();
}

}  // namespace

json read_page_value(JSCValue* value) { return value ? read(value, 0) : json(); }

}  // namespace slantfors
