/*
 * Moves a sync engine's conflict copies of a year file out of the year folder, and keeps a merge's
 * losing year text as a dated version. Both settle_conflict_copy and keep_losing_year use the
 * backup folder's history when the location is a named backup whose folder opens, and otherwise a
 * per-year folder under the local data folder. list_conflict_copies only reads the year folder.
 * Settling finds the target folder, moves the copy under a free name, then thins the settled
 * copies there.
 */
#include "app/conflict_copies.hh"

#include <algorithm>
#include <system_error>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/history.hh"
#include "app/move_entry.hh"
#include "app/no_replace.hh"
#include "app/paths.hh"
#include "app/settled_copies.hh"
#include "app/shared_backup.hh"
#include "app/year_entry_guard.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr std::string_view kLocalCopiesFolderName = "Konfliktkopior";

// Any other kind of location, or a named backup whose folder cannot be opened, falls back to the
// local per-year folder.
fs::path settled_folder(std::uint32_t year, const BackupLocation& location) {
    if (location.kind == BackupLocation::Kind::named) {
        if (auto backup = open_backup_folder(location.backup_path); backup.ok()) {
            return history_folder(backup.value(), year);
        }
    }
    return data_dir() / kLocalCopiesFolderName / std::to_string(year);
}

// True only when the entry is seen to be absent; a look that fails counts as still there, so a
// read error is never taken for a copy another computer settled.
bool is_gone(const fs::path& entry) {
    const auto looked = look_at_entry(entry);
    return looked.ok() && looked.value().kind == EntryKind::none;
}

}  // namespace

std::vector<ConflictCopy> list_conflict_copies(const fs::path& year_folder) {
    std::vector<ConflictCopy> copies;
    std::error_code error;
    // A year folder that cannot be opened, or an error partway through, ends the loop with what
    // was found so far (nothing for a missing folder).
    for (fs::directory_iterator entries(year_folder, error), end; !error && entries != end;
         entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        const auto what = read_year_file_name(name);
        // Names that are not year files, and plain year files, are skipped.
        if (what && what->conflict) copies.push_back({name, what->year});
    }
    // Sorted by name so that the answer does not depend on the order the file system lists entries
    // in.
    std::ranges::sort(copies, {}, &ConflictCopy::name);
    return copies;
}

Result<fs::path> settle_conflict_copy(const fs::path& year_folder, std::string_view name,
                                      const BackupLocation& location) {
    const auto what = read_year_file_name(name);
    // Checked before anything on disk is touched, so a wrong name moves nothing.
    if (!what || !what->conflict) return Result<fs::path>::failure("ingen konfliktkopia");
    const fs::path from = year_folder / std::string(name);
    // Already gone before the move: success with an empty path, as the header promises.
    if (is_gone(from)) return Result<fs::path>::success(fs::path());
    const fs::path folder = settled_folder(what->year, location);
    create_folders(folder);
    // The numbering works on the name without its suffix, so a taken name gets its number before
    // the suffix rather than after it.
    const std::string base(name.substr(0, name.size() - kYearFileSuffix.size()));
    auto placed = place_under_new_name(folder, base, [&](const fs::path& to) {
        // The callback's path is copied before concat because concat changes the path it is called
        // on.
        return move_entry_without_replacing(from, fs::path(to).concat(kYearFileSuffix));
    });
    // Taken by the other computer's settling while this one moved it.
    if (!placed.ok() && is_gone(from)) return Result<fs::path>::success(fs::path());
    if (!placed.ok()) return placed;
    // The answer from place_under_new_name lacks the suffix; adding it names the file that was
    // really made.
    placed.value().concat(kYearFileSuffix);
    // The thinning never fails the settling: the copy is where it belongs.
    thin_settled_copies(folder, what->year, unix_now());
    return placed;
}

Result<std::string> keep_losing_year(std::uint32_t year, std::string_view text,
                                     const BackupLocation& location, UnixSeconds now) {
    // The computer the version is named for comes from the year text itself.
    const std::string computer = writer_named_in(text);
    if (location.kind == BackupLocation::Kind::named) {
        if (auto backup = open_backup_folder(location.backup_path); backup.ok()) {
            return keep_in_history(backup.value(), year, text, now, computer);
        }
    }
    const fs::path folder = data_dir() / kLocalCopiesFolderName / std::to_string(year);
    create_folders(folder);
    const std::string name = history_copy_name(year, now, computer);
    const std::string base = name.substr(0, name.size() - kYearFileSuffix.size());
    auto placed = place_under_new_name(folder, base, [&](const fs::path& to) {
        // Made as a new file, so an existing version under that name is never overwritten; a taken
        // name moves on to the next number.
        return write_new_file_atomically(fs::path(to).concat(kYearFileSuffix), text);
    });
    if (!placed.ok()) return Result<std::string>::failure(placed.error());
    // Only the file name is answered, not the folder it went into.
    return Result<std::string>::success(placed.value().filename().string() +
                                        std::string(kYearFileSuffix));
}

}  // namespace slantfors
