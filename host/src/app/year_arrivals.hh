#pragma once
// What came into the year folder from elsewhere: a sync engine that puts
// another computer's year there, takes one away, or leaves a conflict copy
// beside it. The host's own writes and loads are noted, so that they never
// count as news. A file whose text is not a whole year may be a copy still
// being written: it is judged only once it has stayed as it is for a moment.
// What is no year at all (text that never becomes whole, a file too large, a
// link, a device, a FIFO) is moved out of the year folder, so that it stops
// syncing, and told once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sync_names.hh"
#include "app/year_entry_guard.hh"

namespace slantfors {

struct YearArrival {
    enum class Kind {
        changed,  // a whole year, or conflict copy, not seen here before
        removed,  // the file of a year this computer had is gone
        damaged,  // no readable year; moved out of the year folder if it could be
    };
    std::string name;  // the file's name in the year folder
    std::uint32_t year = 0;
    bool conflict = false;
    Kind kind = Kind::changed;
    std::string reason;    // damaged: why, as the page shows it
    std::string moved_to;  // damaged: its full path now, empty when it could not be moved

    bool operator==(const YearArrival&) const = default;
};

// "changed", "removed", "damaged"
std::string_view arrival_kind_name(YearArrival::Kind kind);

// How long text that is not whole must stay unchanged before it counts as
// damaged rather than as a copy still being written.
inline constexpr std::chrono::seconds kUnwholeSettleTime{2};

class YearArrivals {
  public:
    // The first clock times the wait of text that is not whole; the second
    // dates what is moved out of the year folder.
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
    using WallNow = std::function<std::chrono::system_clock::time_point()>;
    explicit YearArrivals(SteadyNow steady_now = std::chrono::steady_clock::now,
                          WallNow wall_now = std::chrono::system_clock::now);

    // The year file's text as this computer last wrote or read it. Only a year
    // noted here is watched, and only in the year folder it was noted for (the
    // one the settings name now): a year not opened is read afresh when it is.
    void note_known(std::uint32_t year, std::string_view text);
    // A year this computer opened while it had no file: a file that comes for
    // it is news, and no file is no news.
    void note_absent(std::uint32_t year);

    // Looks at `name` in `folder` after it changed or went; answers whether it is news.
    bool look_at(const std::filesystem::path& folder, std::string_view name);
    // Looks at every file of the folder, and at each watched year whose file is
    // not there: at start, and when the folder changes.
    bool look_at_all(const std::filesystem::path& folder);

    // True while some text that is not whole waits to be judged: look_again
    // then, a little after kUnwholeSettleTime.
    bool waits_to_judge() const { return !m_unsettled.empty(); }
    bool look_again(const std::filesystem::path& folder);

    // The year's file is news whatever its text: a save was refused because
    // the file changed since the page saw it, perhaps into the very text known.
    void tell(std::uint32_t year);

    // The news not yet taken, oldest first; taking empties the list.
    std::vector<YearArrival> take();

  private:
    // What the entry is as its metadata says: changed when this changed.
    struct Stamp {
        unsigned kind = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::time_t seconds = 0;
        long nanoseconds = 0;

        bool operator==(const Stamp&) const = default;
    };
    struct Unsettled {
        Stamp stamp;
        std::chrono::steady_clock::time_point since;
    };

    static Stamp stamp_of(const Entry& entry);
    bool gone(const std::filesystem::path& folder, const std::string& name,
              const YearFileName& what);
    bool told_unmoved(const std::string& name, const Entry& entry) const;
    bool has_settled(const std::string& name, const Entry& entry);
    bool damaged(const std::filesystem::path& folder, const std::string& name,
                 const YearFileName& what, const Entry& entry, std::string_view reason);
    bool whole(const std::filesystem::path& folder, const std::string& name,
               const YearFileName& what, std::string_view text);
    void add(YearArrival arrival);

    SteadyNow m_steady_now;
    WallNow m_wall_now;
    struct Known {
        std::filesystem::path folder;
        std::optional<std::size_t> hash;  // of its text; nothing while it has no file
    };
    static std::filesystem::path folder_now();
    Known* watched(std::uint32_t year, const std::filesystem::path& folder);

    std::map<std::uint32_t, Known> m_known;
    std::map<std::string, std::size_t> m_copies_told;  // conflict copy → hash told
    std::map<std::string, Unsettled> m_unsettled;      // text not whole, waiting
    std::map<std::string, Stamp> m_damage_told;        // told, but could not be moved
    std::vector<YearArrival> m_waiting;
};

// The one ledger of the running app.
YearArrivals& year_arrivals();

// True when `text` is whole: a JSON object, as every year file is.
bool is_whole_year_text(std::string_view text);

}  // namespace slantfors
