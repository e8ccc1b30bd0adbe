/*
 * Looks at year-folder entries without following links, and moves any entry that is neither a
 * regular file nor a folder into a per-year set-aside folder under a dated name that is not yet
 * taken. guard_year_entry records per year what it moved, and take_moved_aside hands that record
 * out once. Each guard first forgets the year's earlier record, so take_moved_aside only ever
 * answers about the latest guard.
 */
#include "app/year_entry_guard.hh"

#include <cerrno>
#include <ctime>
#include <map>
#include <string>

#include "app/file_io.hh"
#include "app/move_entry.hh"
#include "app/no_replace.hh"
#include "app/os_error.hh"
#include "app/paths.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// The bridge runs every command on the main thread; one entry per year at most.
std::map<std::uint32_t, MovedAside>& moved_aside() {
    static std::map<std::uint32_t, MovedAside> moved;
    return moved;
}

// "20261216-115229": the stamp the backup history's copies carry, so that the
// two kinds of kept file read alike.
std::string utc_stamp(std::chrono::system_clock::time_point when) {
    // Whole seconds in UTC: two moves of one name within a second share a base, and
    // place_under_new_name adds the numbered suffix.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::string cannot_move_text(std::string_view os_error) {
    return "Årsfilen är ingen vanlig fil och kunde inte flyttas undan: " +
           swedish_os_error_text(os_error);
}

}  // namespace

Result<Entry> look_at_entry(const fs::path& path) {
    Entry entry;
    if (::lstat(path.c_str(), &entry.info) != 0) {
        // ENOENT or ENOTDIR mean nothing is there and count as a kind-none success; any other
        // errno fails with the system's text.
        if (errno == ENOENT || errno == ENOTDIR) return Result<Entry>::success(Entry{});
        return Result<Entry>::failure(last_os_error_text());
    }
    entry.kind = S_ISREG(entry.info.st_mode)   ? EntryKind::regular
                 : S_ISDIR(entry.info.st_mode) ? EntryKind::folder
                                               : EntryKind::other;
    return Result<Entry>::success(entry);
}

fs::path set_aside_folder(std::uint32_t year) {
    return data_dir() / std::string(kSetAsideFolderName) / std::to_string(year);
}

Result<fs::path> move_out_of_year_folder(const fs::path& entry, std::uint32_t year,
                                         std::chrono::system_clock::time_point now) {
    const fs::path folder = set_aside_folder(year);
    create_folders(folder);
    const std::string base = entry.filename().string() + "." + utc_stamp(now);
    // The mover never replaces, so an entry already under a target name is left as it is and
    // another name is tried.
    return place_under_new_name(folder, base, [&](const fs::path& target) {
        return move_entry_without_replacing(entry, target);
    });
}

Status guard_year_entry(std::uint32_t year, const fs::path& year_file) {
    // The year's record is forgotten first, so a guard that moves nothing leaves no stale record.
    moved_aside().erase(year);
    const auto entry = look_at_entry(year_file);
    // What cannot be looked at is for the write to find out and say.
    if (!entry.ok() || entry.value().kind != EntryKind::other) return ok_status();
    const auto moved = move_out_of_year_folder(year_file, year, std::chrono::system_clock::now());
    // When the entry cannot be moved, the failure stops the save, because writing through a link
    // or device is what the guard prevents.
    if (!moved.ok()) return Status::failure(cannot_move_text(moved.error()));
    moved_aside()[year] = {year_file.filename().string(), moved.value()};
    return ok_status();
}

std::optional<MovedAside> take_moved_aside(std::uint32_t year) {
    const auto found = moved_aside().find(year);
    if (found == moved_aside().end()) return std::nullopt;
    MovedAside moved = std::move(found->second);
    moved_aside().erase(found);
    return moved;
}

}  // namespace slantfors
