/*
 * Reads the JSON text the page posts in one recursive pass, either only checking it or also
 * building an nlohmann::json. Reader keeps a cursor, running counts of values, text bytes and
 * UTF-16 units saved, and the first refusal; every parsing method answers false once fail has been
 * called, and its callers unwind at once. check_page_message runs with no output,
 * read_page_message builds the value and can compare the UTF-16 count with the one the page had.
 * Limits are checked as each one is reached, so reading stops at the first excess.
 */
#include "app/page_message.hh"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace slantfors {
namespace {

using nlohmann::json;

// The four whitespace characters JSON allows, and no others.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether any of the eight bytes is one a text cannot take as it is: a control
// character, a quote, a backslash or a byte of a longer UTF-8 sequence. Looking
// at eight at once keeps a long text's check to a fraction of its copying.
bool has_special_byte(std::uint64_t bytes) {
    // Each of the eight bytes is tested in its own lane: has_zero sets a lane's high bit where
    // that byte is zero. XOR with a repeated quote turns quote bytes into zero, so for 0x22 the
    // lane becomes 0x00, 0x00 - 0x01 gives 0xFF, masked by ~0x00 and 0x80 it stays set.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    // The same trick for bytes below 0x20: subtracting 0x20 sets the high bit only where the byte
    // was smaller, and `~bytes` drops lanes that already had it.
    const std::uint64_t below_space = (bytes - 0x20 * kOnes) & ~bytes & kHighs;
    return ((bytes & kHighs) | has_zero(bytes ^ ('"' * kOnes)) | has_zero(bytes ^ ('\\' * kOnes)) |
            below_space) != 0;
}

// The byte-at-a-time counterpart of has_special_byte: true for exactly the bytes that word test
// lets through.
bool is_plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// Encodes by size range: U+00E4 (0xE4) falls below 0x800 and becomes 0xC3 0xA4, from 0xE4 >> 6 = 3
// and 0xE4 & 0x3F = 0x24.
void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// What a two-character escape stands for, or NUL for none.
char short_escape(char c) {
    switch (c) {
        case '"':
        case '\\':
        case '/':
            return c;
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return '\0';
    }
}

// Either case of hex digit; -1 tells escaped_unit to refuse.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the message once, front to back, building its value when asked to;
// the first fault or limit passed ends the reading.
class Reader {
  public:
    // The limits are held by reference and must outlive the Reader, which holds for the two calls
    // below.
    Reader(std::string_view text, const PageMessageLimits& limits)
        : m_text(text), m_limits(limits) {}

    MessageCheck run(json* out) {
        // The size is checked before any byte is read, so an oversized text is refused with
        // nothing read.
        if (m_text.size() > m_limits.longest_message) return {kTooLargeText, 0, 0};
        if (value(0, out)) {
            skip_space();
            // After a whole value only whitespace may follow.
            if (m_at != m_text.size()) fail(kNotJsonText);
        }
        // UTF-16 units are counted as bytes read less the bytes UTF-8 needs beyond them; escapes
        // count one unit per character, as the page's own string had them.
        return {m_refusal, m_at, m_at - m_fewer_units};
    }

  private:
    // Keeps the first refusal only, and always answers false so a caller can write `return
    // fail(...)`.
    bool fail(std::string_view why) {
        if (!m_refusal) m_refusal = why;
        return false;
    }
    bool at_end() const { return m_at >= m_text.size(); }
    // Answers NUL at the end, which no case below takes, so an unfinished text falls through to
    // number and is refused there.
    char peek() const { return at_end() ? '\0' : m_text[m_at]; }
    void skip_space() {
        while (!at_end() && is_space(m_text[m_at])) ++m_at;
    }

    // Every value counts toward most_values, list items and member values included, and depth is
    // checked before the count so a too-deep value is reported as too deep.
    bool value(int depth, json* out) {
        if (depth > m_limits.deepest) return fail(kTooDeepText);
        if (++m_values > m_limits.most_values) return fail(kTooLargeText);
        skip_space();
        switch (peek()) {
            case '{':
                return object(depth, out);
            case '[':
                return list(depth, out);
            case '"': {
                std::string read;
                if (!text(out ? &read : nullptr)) return false;
                if (out) *out = std::move(read);
                return true;
            }
            case 't':
                return word("true", out, json(true));
            case 'f':
                return word("false", out, json(false));
            case 'n':
                return word("null", out, json());
            default:
                return number(out);
        }
    }

    bool word(std::string_view expected, json* out, json meaning) {
        // substr stops at the end of the text, so a cut-off word compares unequal rather than
        // reading past it.
        if (m_text.substr(m_at, expected.size()) != expected) return fail(kNotJsonText);
        m_at += expected.size();
        if (out) *out = std::move(meaning);
        return true;
    }

    bool digits() {
        const std::size_t start = m_at;
        while (is_digit(peek())) ++m_at;
        // True when at least one digit was taken; otherwise fail records the refusal and answers
        // false.
        return m_at > start || fail(kNotJsonText);
    }

    bool number(json* out) {
        const std::size_t start = m_at;
        if (peek() == '-') ++m_at;
        // After a leading zero no more integer digits are taken, so in "01" the "1" is left for
        // the caller, which refuses it.
        if (peek() == '0') {
            ++m_at;
        } else if (!digits()) {
            return false;
        }
        bool whole = true;
        if (peek() == '.') {
            whole = false;
            ++m_at;
            if (!digits()) return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            whole = false;
            ++m_at;
            if (peek() == '+' || peek() == '-') ++m_at;
            if (!digits()) return false;
        }
        // The value is built only when asked for; a check alone reads the digits and moves on.
        if (out) *out = number_value(m_text.substr(start, m_at - start), whole);
        return true;
    }

    // Integers stay integers, as a JSON parse keeps them; one too big for 64
    // bits becomes a double.
    static json number_value(std::string_view digits, bool whole) {
        const char* first = digits.data();
        const char* last = first + digits.size();
        // Non-negative integers go through uint64 and negative ones through int64, each kept only
        // when it fits. "-5" stays an integer, "18446744073709551616" overflows and becomes a
        // double, and "1.5" is never whole, so it is always a double.
        if (whole && digits.front() != '-') {
            std::uint64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc()) return json(value);
        } else if (whole) {
            std::int64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc()) return json(value);
        }
        double value = 0;
        std::from_chars(first, last, value);
        return json(value);
    }

    bool list(int depth, json* out) {
        ++m_at;
        if (out) *out = json::array();
        skip_space();
        // An empty list ends here, before the first item is counted.
        if (peek() == ']') return ++m_at, true;
        for (std::size_t items = 1;; ++items) {
            // Items are counted from 1, so the limit refuses the item after the last allowed one
            // before it is read.
            if (items > m_limits.longest_list) return fail(kTooLargeText);
            json item;
            if (!value(depth + 1, out ? &item : nullptr)) return false;
            if (out) out->push_back(std::move(item));
            skip_space();
            if (peek() == ']') return ++m_at, true;
            // A trailing comma, as in "[1,]", reaches value at "]" and is refused through number.
            if (peek() != ',') return fail(kNotJsonText);
            ++m_at;
        }
    }

    bool object(int depth, json* out) {
        ++m_at;
        if (out) *out = json::object();
        skip_space();
        if (peek() == '}') return ++m_at, true;
        // Members are counted like list items, before each name is read.
        for (std::size_t members = 1;; ++members) {
            if (members > m_limits.most_members) return fail(kTooLargeText);
            skip_space();
            if (peek() != '"') return fail(kNotJsonText);
            std::string name;
            if (!text(out ? &name : nullptr)) return false;
            skip_space();
            if (peek() != ':') return fail(kNotJsonText);
            ++m_at;
            json member;
            if (!value(depth + 1, out ? &member : nullptr)) return false;
            // A name given twice keeps the later member, since assignment through operator[]
            // replaces the earlier one.
            if (out) (*out)[std::move(name)] = std::move(member);
            skip_space();
            if (peek() == '}') return ++m_at, true;
            if (peek() != ',') return fail(kNotJsonText);
            ++m_at;
        }
    }

    // Four hex digits after "\u", or -1.
    int escaped_unit() {
        // Fewer than four bytes left refuses without reading past the end; the cursor moves only
        // when all four are hex.
        if (m_text.size() - m_at < 4) return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_value(m_text[m_at + i]);
            if (digit < 0) return -1;
            unit = unit * 16 + digit;
        }
        m_at += 4;
        return unit;
    }

    // An escape after its backslash; answers its UTF-8 size, or 0 when faulty.
    std::size_t escape(std::string* out) {
        // Comma expressions record the refusal and answer 0 in one line.
        if (at_end()) return fail(kNotJsonText), 0;
        const char c = m_text[m_at++];
        if (const char meant = short_escape(c)) {
            if (out) *out += meant;
            return 1;
        }
        if (c != 'u') return fail(kNotJsonText), 0;
        const int unit = escaped_unit();
        if (unit < 0) return fail(kNotJsonText), 0;
        // A low half with no high half before it is refused as not Unicode.
        if (unit >= 0xDC00 && unit <= 0xDFFF) return fail(kNotUnicodeText), 0;
        std::uint32_t code = static_cast<std::uint32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high half must be followed at once by a low half.
            if (m_text.substr(m_at, 2) != "\\u") return fail(kNotUnicodeText), 0;
            m_at += 2;
            const int low = escaped_unit();
            if (low < 0xDC00 || low > 0xDFFF) {
                return fail(low < 0 ? kNotJsonText : kNotUnicodeText), 0;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
        }
        if (out) append_utf8(*out, code);
        // The UTF-8 size counts toward the text limit; the escape's UTF-16 units are already
        // counted through the bytes the cursor passed.
        return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }

    // One UTF-8 sequence from its lead byte; answers its size, or 0 when faulty.
    std::size_t utf8_sequence(std::string* out) {
        const auto lead = static_cast<unsigned char>(m_text[m_at]);
        // Leads 0x80 to 0xC1 (continuation bytes and two-byte overlong leads) give size 0 and are
        // refused.
        const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        // Leads above 0xF4 can only start code points beyond U+10FFFF; a sequence cut off by the
        // end of the text is refused as well.
        if (size == 0 || lead > 0xF4 || m_text.size() - m_at < size) {
            return fail(kNotUnicodeText), 0;
        }
        // Keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
        std::uint32_t code = lead & (0xFF >> (size + 1));
        for (std::size_t i = 1; i < size; ++i) {
            const auto next = static_cast<unsigned char>(m_text[m_at + i]);
            if ((next & 0xC0) != 0x80) return fail(kNotUnicodeText), 0;
            code = (code << 6) | (next & 0x3F);
        }
        // Two-byte overlongs were already ruled out by the 0xC2 lead check.
        const bool overlong = (size == 3 && code < 0x800) || (size == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return fail(kNotUnicodeText), 0;
        }
        if (out) out->append(m_text.substr(m_at, size));
        // UTF-16 takes one unit for up to three bytes, two for four.
        m_fewer_units += size == 4 ? 2 : size - 1;
        m_at += size;
        return size;
    }

    // A run of bytes that stand for themselves.
    void plain_run(std::string* out) {
        // The first byte is tested alone, then eight at a time, then byte by byte to find where
        // the run ends exactly.
        const char* const begin = m_text.data() + m_at;
        const char* const end = m_text.data() + m_text.size();
        const char* at = begin;
        // Between two escapes the run is often short: a byte's look first.
        if (at == end || !is_plain(static_cast<unsigned char>(*at))) return;
        for (std::uint64_t eight = 0; end - at >= 8; at += 8) {
            // memcpy avoids an unaligned read; whatever the byte order, any special byte anywhere
            // in the word stops the fast loop.
            std::memcpy(&eight, at, 8);
            if (has_special_byte(eight)) break;
        }
        while (at < end && is_plain(static_cast<unsigned char>(*at))) ++at;
        if (out) out->append(begin, at);
        m_at += static_cast<std::size_t>(at - begin);
    }

    // Steps past the opening quote; `bytes` counts the text's UTF-8 size after decoding its
    // escapes.
    bool text(std::string* out) {
        ++m_at;
        std::size_t bytes = 0;
        for (;;) {
            const std::size_t start = m_at;
            plain_run(out);
            bytes += m_at - start;
            if (at_end()) return fail(kNotJsonText);
            const auto c = static_cast<unsigned char>(m_text[m_at]);
            std::size_t size = 0;
            if (c == '"') {
                ++m_at;
                // The text limit is charged once per text, at its closing quote.
                return spend_text(bytes);
            } else if (c == '\\') {
                ++m_at;
                size = escape(out);
            } else if (c >= 0x80) {
                size = utf8_sequence(out);
            } else {
                // Bytes below 0x20 must be escaped in JSON.
                return fail(kNotJsonText);  // a control character unescaped
            }
            if (size == 0) return false;
            bytes += size;
        }
    }

    bool spend_text(std::size_t bytes) {
        // Compared by subtraction so the sum cannot overflow; m_text_bytes never passes the limit,
        // so the subtraction cannot wrap either.
        if (bytes > m_limits.most_text_bytes - m_text_bytes) return fail(kTooLargeText);
        m_text_bytes += bytes;
        return true;
    }

    // A view only: the caller's text must live as long as the Reader.
    std::string_view m_text;
    const PageMessageLimits& m_limits;
    std::size_t m_at = 0;
    std::size_t m_values = 0;
    std::size_t m_text_bytes = 0;
    std::size_t m_fewer_units = 0;  // UTF-8 bytes beyond the UTF-16 units they make
    // Views of the message constants, which live for the whole program.
    std::optional<std::string_view> m_refusal;
};

}  // namespace

MessageCheck check_page_message(std::string_view text, const PageMessageLimits& limits) {
    // With no output, nothing is built, and the check costs the reading alone.
    return Reader(text, limits).run(nullptr);
}

Result<json> read_page_message(std::string_view text, const PageMessageLimits& limits,
                               std::optional<std::size_t> utf16_units) {
    json value;
    const MessageCheck check = Reader(text, limits).run(&value);
    if (check.refusal) return Result<json>::failure(std::string(*check.refusal));
    // A count other than the page's means the text the host got was not the page's whole string,
    // and it is refused as not Unicode.
    if (utf16_units && *utf16_units != check.utf16_units) {
        return Result<json>::failure(std::string(kNotUnicodeText));
    }
    return Result<json>::success(std::move(value));
}

}  // namespace slantfors
