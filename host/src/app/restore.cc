#include "app/restore.hh"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/folder_listing.hh"
#include "app/os_error.hh"
#include "app/paths.hh"
#include "app/seen_year_files.hh"
#include "app/year_folder.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using Count = Result<std::uint32_t>;

// What sync engines put into the name of the copy they make when two computers
// changed one file: "slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json",
// "slantfors-2026 (conflicted copy 2026-12-17 101500).json",
// "slantfors-2026 (Anna's conflicted copy 2026-12-17).json",
// "slantfors-2026_conflict-20261217-101500.json".
constexpr std::array<std::string_view, 3> kConflictMarks{".sync-conflict-", "conflicted copy",
                                                         "_conflict-"};

// Every copy is written beside its destination first; only when all of them
// are, are they put in place, all or none even across a crash: a restore that
// stops half-way would mix two machines' years.
Count copy_restorable_entries(DIR* listing, const fs::path& from, const fs::path& to,
                              const AfterRename& after_rename) {
    std::vector<PreparedFile> prepared;
    auto give_up = [&](std::string error) {
        for (const PreparedFile& file : prepared) discard_prepared(file);
        return Count::failure(std::move(error));
    };
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) {
            if (errno != 0) return give_up(last_os_error_text());
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !is_restorable_name(name)) continue;
        const std::string file_name(name);
        auto file = read_regular_file(from / file_name);
        if (!file.ok()) return give_up(file.error());
        auto ready = prepare_file(to / file_name, file.value().bytes, file.value().permissions);
        if (!ready.ok()) return give_up(ready.error());
        prepared.push_back(std::move(ready.value()));
    }
    if (auto placed = place_all_or_nothing(prepared, after_rename); !placed.ok()) {
        return Count::failure(placed.error());
    }
    for (const PreparedFile& file : prepared) seen_year_files().note_as_is(file.target);
    return Count::success(static_cast<std::uint32_t>(prepared.size()));
}

}  // namespace

bool is_restorable_name(std::string_view name) {
    // Both ends are ASCII, so comparing bytes judges a name that is not UTF-8
    // exactly as reading it as text would.
    return name.starts_with(kYearFilePrefix) && name.ends_with(kYearFileSuffix) &&
           !is_conflict_copy_name(name);
}

bool is_conflict_copy_name(std::string_view name) {
    return std::any_of(kConflictMarks.begin(), kConflictMarks.end(),
                       [&](std::string_view mark) { return name.find(mark) != name.npos; });
}

Result<std::uint32_t> restore_from_backup(std::string_view backup_path,
                                          const AfterRename& after_rename) {
    const auto backup = backup_folder(backup_path);
    if (!backup || !exists_following_links(*backup)) {
        return Count::failure(std::string(kBackupNotFoundText));
    }
    const auto destination = year_dir();
    if (!destination.ok()) return Count::failure(destination.error());
    FolderListing listing(*backup);
    if (listing.get() == nullptr) return Count::failure(last_os_error_text());
    return copy_restorable_entries(listing.get(), *backup, destination.value(), after_rename);
}

}  // namespace slantfors
