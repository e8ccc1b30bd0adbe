#pragma once
// Which year files came from elsewhere: a sync engine that puts another
// computer's year in the year folder, or leaves a conflict copy beside it.
// The host's own writes and loads are noted, so that they never count as news,
// and a file counts only once it is whole: text that does not parse as a year
// is a copy still being written, and its next change is looked at again.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace slantfors {

struct YearArrival {
    std::string name;  // the file's name in the year folder
    std::uint32_t year = 0;
    bool conflict = false;

    bool operator==(const YearArrival&) const = default;
};

class YearArrivals {
  public:
    // The year file's text as this computer last wrote or read it. Only a year
    // noted here is watched: a year not opened is read afresh when it is.
    void note_known(std::uint32_t year, std::string_view text);

    // Looks at `name` in `folder` after it changed; answers whether it is news.
    bool look_at(const std::filesystem::path& folder, std::string_view name);
    // Looks at every file of the folder: at start, and when the folder changes.
    bool look_at_all(const std::filesystem::path& folder);

    // The year's file is news whatever its text: a save was refused because
    // the file changed since the page saw it, perhaps into the very text known.
    void tell(std::uint32_t year);

    // The news not yet taken, oldest first; taking empties the list.
    std::vector<YearArrival> take();

  private:
    void add(YearArrival arrival);

    std::map<std::uint32_t, std::size_t> m_known;      // year → hash of its text
    std::map<std::string, std::size_t> m_copies_told;  // conflict copy → hash told
    std::vector<YearArrival> m_waiting;
};

// The one ledger of the running app.
YearArrivals& year_arrivals();

// True when `text` is whole: a JSON object, as every year file is.
bool is_whole_year_text(std::string_view text);

}  // namespace slantfors
