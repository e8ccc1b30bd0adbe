#include "app/year_entries.hh"

#include <array>
#include <nlohmann/json.hpp>

namespace slantfors {
namespace {

using nlohmann::json;

// A month's entry or a savings row has {desc, date, amount}; the first
// savings layout's rows have {month, insattning, ut_amount, ut_desc}, where
// the month is a label every row carries.
constexpr std::array<const char*, 3> kTextMembers{"desc", "date", "ut_desc"};
constexpr std::array<const char*, 3> kAmountMembers{"amount", "insattning", "ut_amount"};

bool has_text(const json& value) {
    return value.is_string() && !value.get_ref<const json::string_t&>().empty();
}

// A number too large for the page to count is kept as text; it still holds
// something.
bool has_amount(const json& value) {
    if (value.is_number()) return value.get<double>() != 0.0;
    return has_text(value);
}

bool holds_something(const json& row) {
    if (!row.is_object()) return false;
    for (const char* name : kTextMembers) {
        if (const auto member = row.find(name); member != row.end() && has_text(*member)) {
            return true;
        }
    }
    for (const char* name : kAmountMembers) {
        if (const auto member = row.find(name); member != row.end() && has_amount(*member)) {
            return true;
        }
    }
    return false;
}

// Every list among the record's members is a list of rows: a month holds one
// per category (a category no longer listed keeps its rows all the same), the
// savings record one per column, or the first layout's "rows".
std::size_t rows_in_lists_of(const json& record) {
    if (!record.is_object()) return 0;
    std::size_t count = 0;
    for (const json& list : record) {
        if (!list.is_array()) continue;
        for (const json& row : list) count += holds_something(row) ? 1 : 0;
    }
    return count;
}

}  // namespace

std::size_t count_year_entries(std::string_view year_text) {
    const json year = json::parse(year_text, nullptr, /*allow_exceptions=*/false);
    if (!year.is_object()) return 0;
    std::size_t count = 0;
    if (const auto months = year.find("months"); months != year.end() && months->is_object()) {
        for (const json& month : *months) count += rows_in_lists_of(month);
    }
    if (const auto savings = year.find("spar"); savings != year.end()) {
        count += rows_in_lists_of(*savings);
    }
    return count;
}

}  // namespace slantfors
