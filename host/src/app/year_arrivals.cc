/*
 * Tracks the year files of the year folder against what this computer last wrote or read, and
 * queues news for the page. look_at reads a name and the entry's kind, then hands it to gone,
 * damaged or whole; look_at_all and look_again feed names into look_at, and take returns the
 * queued arrivals. The shared state is kept per name: m_known holds each noted year's folder and
 * text hash, m_unsettled times text that is not whole, and m_damage_told and m_copies_told stop
 * the same damage or copy being told twice. A year is watched only after note_known or
 * note_absent, and only in the folder current at that moment.
 */
#include "app/year_arrivals.hh"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>
#include <utility>

#include "app/file_io.hh"
#include "app/os_error.hh"
#include "app/paths.hh"
#include "app/year_folder.hh"
#include "app/year_size.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// Stored in place of the text in m_known and m_copies_told, and only ever compared for equality.
std::size_t hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

// The error_code overload turns a folder that cannot be checked into "not a folder" instead of
// throwing.
bool is_folder(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder, error);
}

}  // namespace

bool is_whole_year_text(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank, empty or non-object text is refused before any parse; accept only validates and
    // builds no document.
    if (first == std::string_view::npos || text[first] != '{') return false;
    return nlohmann::json::accept(text);
}

std::string_view arrival_kind_name(YearArrival::Kind kind) {
    switch (kind) {
        case YearArrival::Kind::changed:
            return "changed";
        case YearArrival::Kind::removed:
            return "removed";
        case YearArrival::Kind::damaged:
            // Breaking out of the switch means that any other value of the enum also gets
            // "damaged".
            break;
    }
    return "damaged";
}

YearArrivals::YearArrivals(SteadyNow steady_now, WallNow wall_now)
    : m_steady_now(std::move(steady_now)), m_wall_now(std::move(wall_now)) {}

void YearArrivals::note_known(std::uint32_t year, std::string_view text) {
    // The folder is fixed at noting time, so a later change of year folder leaves this year
    // unwatched until it is noted again.
    m_known[year] = {folder_now(), hash_of(text)};
}

// A nullopt hash means "no file": a file that then comes differs from it and is news, and gone
// stays quiet.
void YearArrivals::note_absent(std::uint32_t year) { m_known[year] = {folder_now(), std::nullopt}; }

bool YearArrivals::look_at(const fs::path& folder, std::string_view name) {
    const auto what = read_year_file_name(name);
    if (!what) return false;
    // A conflict copy is judged whatever year it names; a plain year file only while its year is
    // watched in this very folder.
    if (!what->conflict && !watched(what->year, folder)) return false;
    const std::string key(name);
    // The entry is looked at with lstat, so a link comes back as other and is never followed.
    const auto entry = look_at_entry(folder / key);
    // Unreadable for now (a permission): looked at again with its next change.
    if (!entry.ok()) return false;
    switch (entry.value().kind) {
        case EntryKind::none:
            return gone(folder, key, *what);
        case EntryKind::folder:
            // Never ours to move; a save there is refused in the system's words.
            return false;
        case EntryKind::other:
            return damaged(folder, key, *what, entry.value(), kNotAPlainFileReason);
        case EntryKind::regular:
            break;
    }
    // Judged by its size alone: a file this large is never read into memory.
    if (static_cast<std::uintmax_t>(entry.value().info.st_size) > kLargestYearBytes) {
        return damaged(folder, key, *what, entry.value(), kTooLargeReason);
    }
    const auto text = read_text_file(folder / key, Links::refuse);
    // Read failures are skipped, except invalid UTF-8, which falls through as text that is not
    // whole.
    if (!text.ok() && text.error() != kInvalidUtf8Text) return false;
    if (text.ok() && is_whole_year_text(text.value()))
        return whole(folder, key, *what, text.value());
    // Not-whole text becomes damaged only after has_settled has seen one stamp for
    // kUnwholeSettleTime; an entry already told as unmoved with this stamp is not timed again.
    if (told_unmoved(key, entry.value()) || !has_settled(key, entry.value())) return false;
    return damaged(folder, key, *what, entry.value(), kNotAYearReason);
}

bool YearArrivals::look_at_all(const fs::path& folder) {
    std::error_code error;
    bool news = false;
    std::set<std::string> seen;
    for (fs::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error)) {
        seen.insert(entries->path().filename().string());
        // look_at comes before the ||, so every entry is looked at even after news has been found.
        news = look_at(folder, entries->path().filename().string()) || news;
    }
    // A listing that stopped on an error cannot show what is absent, so the pass over missing
    // names is skipped.
    if (error) return news;
    // Names that the listing did not show but that are watched here or waiting to settle are
    // looked at too, so gone reports a removed year and clears a waiting name.
    std::set<std::string> missing;
    for (const auto& [year, known] : m_known) {
        if (known.folder == folder) missing.insert(year_file_name(year));
    }
    for (const auto& [name, unsettled] : m_unsettled) missing.insert(name);
    for (const std::string& name : missing) {
        if (!seen.contains(name)) news = look_at(folder, name) || news;
    }
    return news;
}

bool YearArrivals::look_again(const fs::path& folder) {
    std::vector<std::string> names;
    // The names are copied first because look_at erases from m_unsettled while this loops.
    for (const auto& [name, unsettled] : m_unsettled) names.push_back(name);
    bool news = false;
    for (const std::string& name : names) news = look_at(folder, name) || news;
    return news;
}

// No hash is compared: the arrival is a plain changed one, and add replaces any waiting arrival of
// the same name.
void YearArrivals::tell(std::uint32_t year) { add({year_file_name(year), year, false}); }

std::vector<YearArrival> YearArrivals::take() { return std::exchange(m_waiting, {}); }

fs::path YearArrivals::folder_now() {
    const auto folder = year_dir();
    // An empty path stands for a year folder that cannot be found, and no listed folder equals it.
    return folder.ok() ? folder.value() : fs::path();
}

YearArrivals::Known* YearArrivals::watched(std::uint32_t year, const fs::path& folder) {
    const auto known = m_known.find(year);
    if (known == m_known.end() || known->second.folder != folder) return nullptr;
    return &known->second;
}

YearArrivals::Stamp YearArrivals::stamp_of(const Entry& entry) {
    const struct stat& info = entry.info;
    // The type bits, inode, size and modification time: a change to any of them is a new stamp.
    return {static_cast<unsigned>(info.st_mode & S_IFMT), info.st_ino, info.st_size,
            info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// Told once per disappearance: the year is then watched as one without a file.
// A year folder that is itself gone (a drive unplugged) says nothing about
// its files.
bool YearArrivals::gone(const fs::path& folder, const std::string& name, const YearFileName& what) {
    if (!is_folder(folder)) return false;
    m_unsettled.erase(name);
    m_damage_told.erase(name);
    // Forgetting the copy's told hash lets a copy with the same text that comes back later be told
    // again.
    if (what.conflict) {
        m_copies_told.erase(name);
        return false;
    }
    Known* known = watched(what.year, folder);
    // Only a year whose file was known to exist reports a removal; a second gone finds nullopt and
    // says nothing.
    if (!known || !known->hash) return false;
    known->hash = std::nullopt;
    add({name, what.year, false, YearArrival::Kind::removed});
    return true;
}

bool YearArrivals::has_settled(const std::string& name, const Entry& entry) {
    const Stamp stamp = stamp_of(entry);
    const auto now = m_steady_now();
    // With 2 s, the first sight at t=0 stores the stamp and answers no; a look at t=1 with the
    // same stamp answers no; at t=2.1 it answers yes and forgets the name. A changed stamp
    // restarts the wait from that look.
    const auto [slot, fresh] = m_unsettled.try_emplace(name, Unsettled{stamp, now});
    if (fresh) return false;
    if (slot->second.stamp != stamp) {
        slot->second = {stamp, now};
        return false;
    }
    if (now - slot->second.since < kUnwholeSettleTime) return false;
    m_unsettled.erase(slot);
    return true;
}

bool YearArrivals::told_unmoved(const std::string& name, const Entry& entry) const {
    const auto told = m_damage_told.find(name);
    return told != m_damage_told.end() && told->second == stamp_of(entry);
}

// Moved out of the year folder so that it stops syncing; one that could not
// be moved is told once, and again only when it changes.
bool YearArrivals::damaged(const fs::path& folder, const std::string& name,
                           const YearFileName& what, const Entry& entry, std::string_view reason) {
    m_unsettled.erase(name);
    if (told_unmoved(name, entry)) return false;
    // The wall clock dates the name the entry gets in the set-aside folder.
    const auto moved = move_out_of_year_folder(folder / name, what.year, m_wall_now());
    if (moved.ok()) {
        m_damage_told.erase(name);
        m_copies_told.erase(name);
        // Its going is this computer's own doing, not news of a removal.
        if (Known* known = watched(what.year, folder); known && !what.conflict) {
            known->hash = std::nullopt;
        }
    } else {
        // The stamp is kept so that told_unmoved silences repeats until the entry changes.
        m_damage_told[name] = stamp_of(entry);
    }
    // Told either way; moved_to stays empty when the move failed.
    add({name, what.year, what.conflict, YearArrival::Kind::damaged, std::string(reason),
         moved.ok() ? moved.value().string() : std::string()});
    return true;
}

bool YearArrivals::whole(const fs::path& folder, const std::string& name, const YearFileName& what,
                         std::string_view text) {
    m_unsettled.erase(name);
    m_damage_told.erase(name);
    const std::size_t hash = hash_of(text);
    // A copy is told per name and text; a plain year only while watched and when its hash differs
    // from the known one, nullopt included.
    if (what.conflict) {
        const auto told = m_copies_told.find(name);
        if (told != m_copies_told.end() && told->second == hash) return false;
        m_copies_told[name] = hash;
    } else {
        Known* known = watched(what.year, folder);
        if (!known || known->hash == hash) return false;
        // Told once; the page reads it and notes it when it takes it in.
        known->hash = hash;
    }
    add({name, what.year, what.conflict});
    return true;
}

void YearArrivals::add(YearArrival arrival) {
    // One waiting arrival per name: the older one is dropped and the newest goes to the end.
    std::erase_if(m_waiting,
                  [&](const YearArrival& waiting) { return waiting.name == arrival.name; });
    m_waiting.push_back(std::move(arrival));
}

YearArrivals& year_arrivals() {
    // A function-local static, built on the first call with the real clocks.
    static YearArrivals ledger;
    return ledger;
}

}  // namespace slantfors
