#pragma once
// How much a year holds, counted in the rows the user filled in: the entries
// of every month's categories, and the savings rows. Used to tell a year that
// lost its entries (emptied by a fault, or by a new computer's blank year)
// from one that only changed.

#include <cstddef>
#include <string_view>

namespace slantfors {

// The rows of the year's text that hold something: a description, a date or
// an amount other than zero. Text that does not parse as a year holds none.
std::size_t count_year_entries(std::string_view year_text);

}  // namespace slantfors
