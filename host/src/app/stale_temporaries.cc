#include "app/stale_temporaries.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "app/atomic_write.hh"
#include "app/backup_location.hh"
#include "app/folder_listing.hh"
#include "app/history.hh"
#include "app/paths.hh"
#include "app/year_folder.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

bool is_suffix_character(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::chrono::system_clock::time_point last_change(const struct stat& info) {
    using namespace std::chrono;
    return system_clock::time_point{duration_cast<system_clock::duration>(
        seconds{info.st_mtim.tv_sec} + nanoseconds{info.st_mtim.tv_nsec})};
}

}  // namespace

bool is_our_temporary_name(std::string_view name) {
    const std::size_t tail = kTemporaryNameMarker.size() + kTemporarySuffixLength;
    // The dot, at least one character of the replaced file's name, the tail.
    if (name.size() < 1 + 1 + tail || name[0] != '.') return false;
    const std::string_view suffix = name.substr(name.size() - kTemporarySuffixLength);
    const std::string_view marker = name.substr(name.size() - tail, kTemporaryNameMarker.size());
    if (marker != kTemporaryNameMarker) return false;
    for (const char c : suffix) {
        if (!is_suffix_character(c)) return false;
    }
    return true;
}

std::size_t remove_stale_temporaries(const fs::path& folder,
                                     std::chrono::system_clock::duration min_age,
                                     std::chrono::system_clock::time_point now) {
    FolderListing listing(folder);
    if (listing.get() == nullptr) return 0;
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (!is_our_temporary_name(name)) continue;
        const fs::path file = folder / std::string(name);
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // No minimum takes every one, even one dated ahead by a wrong clock.
        const bool any_age = min_age <= std::chrono::system_clock::duration::zero();
        if (!any_age && now - last_change(info) < min_age) continue;
        if (::unlink(file.c_str()) == 0) ++removed;
    }
    return removed;
}

void remove_stale_temporaries_at_start(std::chrono::system_clock::time_point now) {
    remove_stale_temporaries(data_dir(), std::chrono::system_clock::duration::zero(), now);
    remove_stale_temporaries(config_dir(), std::chrono::system_clock::duration::zero(), now);
    // A named year folder may be shared with another computer that is saving
    // into it right now, as a backup folder may.
    if (const auto years = year_dir(); years.ok()) {
        remove_stale_temporaries(years.value(), kBackupTemporaryMinAge, now);
    }
    const BackupLocation location = backup_location_on_disk();
    if (location.kind != BackupLocation::Kind::named) return;
    const auto folder = backup_folder(location.backup_path);
    if (!folder) return;
    remove_stale_temporaries(*folder, kBackupTemporaryMinAge, now);
    // The history's dated copies are written the same way, one folder per year.
    std::error_code error;
    for (fs::directory_iterator year(*folder / std::string(kHistoryFolderName), error), end;
         !error && year != end; year.increment(error)) {
        if (year->is_directory(error) && !year->is_symlink(error)) {
            remove_stale_temporaries(year->path(), kBackupTemporaryMinAge, now);
        }
    }
}

}  // namespace slantfors
