/*
 * Checks an export's JSON text against the size limits without building it. The byte length is
 * checked first, then a streaming pass counts rows. RowCounter keeps a stack of open containers,
 * each marked whether it is a list under a "rows" key. Once the count passes the limit, it stops
 * the parse by answering false.
 */
#include "app/export_size.hh"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace slantfors {
namespace {

using nlohmann::json;

// Counts the entries of every list named "rows", and stops the parse at the
// first one too many.
class RowCounter : public nlohmann::json_sax<json> {
  public:
    bool too_many() const { return m_rows > kMostExportRows; }

    bool null() override { return entry(); }
    bool boolean(bool) override { return entry(); }
    bool number_integer(number_integer_t) override { return entry(); }
    bool number_unsigned(number_unsigned_t) override { return entry(); }
    bool number_float(number_float_t, const string_t&) override { return entry(); }
    bool string(string_t&) override { return entry(); }
    bool binary(binary_t&) override { return entry(); }
    bool start_object(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    // m_key is the key read last, and open clears it. So only a list opened directly after the
    // "rows" key counts, never one nested inside another list.
    bool start_array(std::size_t) override { return open(m_key == "rows"); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        m_key = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    // A value directly inside a rows list is one row.
    bool entry() {
        // A nested object or list inside a rows list counts as one row too. With the limit of
        // 100000, the 100001st row ends the parse and makes too_many true.
        if (!m_in_rows.empty() && m_in_rows.back() && ++m_rows > kMostExportRows) return false;
        return true;
    }
    bool open(bool rows) {
        if (!entry()) return false;
        m_in_rows.push_back(rows);
        m_key.clear();
        return true;
    }
    bool close() {
        m_in_rows.pop_back();
        return true;
    }

    std::vector<bool> m_in_rows;
    std::string m_key;
    std::size_t m_rows = 0;
};

}  // namespace

Status check_export_size(std::string_view model_json) {
    if (model_json.size() > kLargestExportBytes) {
        return Status::failure(std::string(kExportTooLargeText));
    }
    RowCounter counter;
    // The parse's answer is ignored: an early stop, malformed text and a full read all fall
    // through, and only the count decides. Malformed text is left for read_export_model.
    json::sax_parse(model_json, &counter, json::input_format_t::json, false);
    if (counter.too_many()) return Status::failure(std::string(kExportTooManyRowsText));
    return ok_status();
}

}  // namespace slantfors
