#include "shell/page_value.hh"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/utf8.hh"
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

// The number of UTF-16 code units the page's string had, from its UTF-8 form:
// one per character, two for those beyond U+FFFF (four UTF-8 bytes).
std::size_t utf16_length_of(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;
        if (byte >= 0xF0) ++units;
    }
    return units;
}

json read_number(double number) {
    if (!std::isfinite(number)) return json();
    if (std::trunc(number) == number && std::fabs(number) <= kLargestExactInteger) {
        if (number >= 0) return json(static_cast<std::uint64_t>(number));
        return json(static_cast<std::int64_t>(number));
    }
    return json(number);
}

// The `length` of a string or list, without touching its contents.
double length_of(JSCValue* value) {
    GObjectPtr<JSCValue> length(jsc_value_object_get_property(value, "length"));
    return length && jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : 0;
}

// Reads one message; the first limit passed or bad text ends the reading, and
// refusal() then says why.
class Reader {
  public:
    explicit Reader(const PageValueLimits& limits) : m_limits(limits) {}

    std::optional<std::string_view> refusal() const { return m_refusal; }

    json read(JSCValue* value, int depth) {
        if (m_refusal || depth > kDeepestNesting) return json();
        if (++m_values > m_limits.most_values) return refuse(kTooLargeText);
        if (jsc_value_is_string(value)) return read_string(value);
        if (jsc_value_is_number(value)) return read_number(jsc_value_to_double(value));
        if (jsc_value_is_boolean(value)) {
            return json(static_cast<bool>(jsc_value_to_boolean(value)));
        }
        if (jsc_value_is_array(value)) return read_array(value, depth);
        if (jsc_value_is_object(value) && !jsc_value_is_function(value)) {
            return read_object(value, depth);
        }
        return json();
    }

  private:
    json refuse(std::string_view why) {
        if (!m_refusal) m_refusal = why;
        return json();
    }

    bool spend_text(std::size_t bytes) {
        if (bytes > m_limits.most_text_bytes - m_text_bytes) {
            refuse(kTooLargeText);
            return false;
        }
        m_text_bytes += bytes;
        return true;
    }

    // The engine hands strings over as UTF-8 and stops, without saying so, at a
    // lone surrogate, which has no UTF-8 form; the text then comes back shorter
    // than the page's string was. (The bytes form also keeps NUL characters,
    // where the C string form would end.)
    json read_string(JSCValue* value) {
        const double units = length_of(value);
        // UTF-8 never takes fewer bytes than UTF-16 units: too long is too long.
        if (units > static_cast<double>(m_limits.most_text_bytes - m_text_bytes)) {
            return refuse(kTooLargeText);
        }
        GBytes* bytes = jsc_value_to_string_as_bytes(value);
        gsize size = 0;
        const auto* data =
            static_cast<const char*>(bytes ? g_bytes_get_data(bytes, &size) : nullptr);
        std::string text(data ? data : "", data ? size : 0);
        if (bytes) g_bytes_unref(bytes);
        if (!is_valid_utf8(text) || static_cast<double>(utf16_length_of(text)) != units) {
            return refuse(kNotUnicodeText);
        }
        if (!spend_text(text.size())) return json();
        return json(std::move(text));
    }

    json read_array(JSCValue* array, int depth) {
        // A list's length says nothing about what it holds: [] with length 1e7
        // is a few bytes on the page and ten million reads here.
        const double length = length_of(array);
        if (length > static_cast<double>(m_limits.longest_list)) return refuse(kTooLargeText);
        json result = json::array();
        for (guint i = 0; i < static_cast<guint>(length) && !m_refusal; ++i) {
            GObjectPtr<JSCValue> item(jsc_value_object_get_property_at_index(array, i));
            // JSON.stringify writes holes, undefined and functions in a list as null.
            result.push_back(is_left_out(item.get()) ? json() : read(item.get(), depth + 1));
        }
        return result;
    }

    json read_object(JSCValue* object, int depth) {
        std::unique_ptr<gchar*, decltype(&g_strfreev)> names(
            jsc_value_object_enumerate_properties(object), g_strfreev);
        if (names && g_strv_length(names.get()) > m_limits.most_members) {
            return refuse(kTooLargeText);
        }
        json result = json::object();
        std::set<std::string_view> seen;
        for (gchar** name = names.get(); name && *name && !m_refusal; ++name) {
            // A name with a lone surrogate comes out cut short like a text: as a
            // name the object does not have, or as one already seen.
            if (!seen.insert(*name).second || !jsc_value_object_has_property(object, *name)) {
                return refuse(kNotUnicodeText);
            }
            if (!spend_text(std::strlen(*name))) return json();
            GObjectPtr<JSCValue> member(jsc_value_object_get_property(object, *name));
            if (!is_left_out(member.get())) result[*name] = read(member.get(), depth + 1);
        }
        return result;
    }

    const PageValueLimits& m_limits;
    std::size_t m_values = 0;
    std::size_t m_text_bytes = 0;
    std::optional<std::string_view> m_refusal;
};

}  // namespace

Result<json> read_page_value(JSCValue* value, const PageValueLimits& limits) {
    if (!value) return Result<json>::success(json());
    Reader reader(limits);
    json result = reader.read(value, 0);
    if (const auto why = reader.refusal()) return Result<json>::failure(std::string(*why));
    return Result<json>::success(std::move(result));
}

}  // namespace slantfors
