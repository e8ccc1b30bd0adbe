#include "app/year_arrivals.hh"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "app/file_io.hh"
#include "app/paths.hh"
#include "app/sync_names.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

std::size_t hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

bool is_whole_year_text(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || text[first] != '{') return false;
    return nlohmann::json::accept(text);
}

void YearArrivals::note_known(std::uint32_t year, std::string_view text) {
    m_known[year] = hash_of(text);
}

bool YearArrivals::look_at(const fs::path& folder, std::string_view name) {
    const auto what = read_year_file_name(name);
    if (!what) return false;
    if (!what->conflict && !m_known.contains(what->year)) return false;
    const auto text = read_text_file(folder / std::string(name), Links::refuse);
    if (!text.ok() || !is_whole_year_text(text.value())) return false;
    const std::size_t hash = hash_of(text.value());
    if (what->conflict) {
        const auto told = m_copies_told.find(std::string(name));
        if (told != m_copies_told.end() && told->second == hash) return false;
        m_copies_told[std::string(name)] = hash;
    } else {
        if (m_known[what->year] == hash) return false;
        // Told once; the page reads it and notes it when it takes it in.
        m_known[what->year] = hash;
    }
    add({std::string(name), what->year, what->conflict});
    return true;
}

bool YearArrivals::look_at_all(const fs::path& folder) {
    std::error_code error;
    bool news = false;
    for (fs::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error)) {
        news = look_at(folder, entries->path().filename().string()) || news;
    }
    return news;
}

void YearArrivals::tell(std::uint32_t year) { add({year_file_name(year), year, false}); }

std::vector<YearArrival> YearArrivals::take() { return std::exchange(m_waiting, {}); }

void YearArrivals::add(YearArrival arrival) {
    std::erase_if(m_waiting,
                  [&](const YearArrival& waiting) { return waiting.name == arrival.name; });
    m_waiting.push_back(std::move(arrival));
}

YearArrivals& year_arrivals() {
    static YearArrivals ledger;
    return ledger;
}

}  // namespace slantfors
