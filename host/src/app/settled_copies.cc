/*
 * Finds one year's conflict copies settled into a folder, possibly with a "-N" added to their
 * names, dates each by the stamp in its name or else its modification time, and deletes those the
 * shared thinning does not keep. engine_name strips the settling suffix; the name test, the stamp
 * reading and the thinning all go through it.
 */
#include "app/settled_copies.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/folder_listing.hh"
#include "app/history.hh"
#include "app/os_error.hh"
#include "app/paths.hh"
#include "app/sync_names.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr std::string_view kSyncthingMark = ".sync-conflict-";
constexpr std::size_t kStampLength = 15;  // YYYYMMDD-HHMMSS

// The name as the sync engine left it, before settling added "-1", "-2", ….
std::optional<std::string> engine_name(std::string_view name, std::uint32_t year) {
    const auto is_copy = [year](std::string_view candidate) {
        const auto what = read_year_file_name(candidate);
        return what && what->conflict && what->year == year;
    };
    // A name that is already a conflict copy is answered as it stands, before any "-digits" ending
    // is taken for a settling suffix.
    if (is_copy(name)) return std::string(name);
    if (!name.ends_with(kYearFileSuffix)) return std::nullopt;
    const std::string_view base = name.substr(0, name.size() - kYearFileSuffix.size());
    const auto dash = base.rfind('-');
    // Example: "<copy>-2.json" gives base "<copy>-2", digits "2", and original "<copy>.json"; a
    // name ending in "-.json" or "-2a.json" gives nothing.
    if (dash == std::string_view::npos || dash + 1 == base.size() ||
        base.find_first_not_of("0123456789", dash + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string original = std::string(base.substr(0, dash)) + std::string(kYearFileSuffix);
    if (!is_copy(original)) return std::nullopt;
    return original;
}

struct SettledCopy {
    std::string name;
    UnixSeconds time = 0;
};

}  // namespace

bool is_settled_copy_name(std::string_view name, std::uint32_t year) {
    return engine_name(name, year).has_value();
}

std::optional<UnixSeconds> settled_copy_stamp(std::string_view name, std::uint32_t year) {
    const auto original = engine_name(name, year);
    if (!original) return std::nullopt;
    const auto mark = original->find(kSyncthingMark);
    if (mark == std::string::npos) return std::nullopt;
    // The fifteen characters after the mark are the stamp, e.g. "20260101-120000"; a name without
    // the mark gives nothing here, and the thinning then uses the file's own time.
    return history_stamp_time(
        std::string_view(*original).substr(mark + kSyncthingMark.size(), kStampLength));
}

Status thin_settled_copies(const fs::path& folder, std::uint32_t year, UnixSeconds now) {
    std::vector<SettledCopy> copies;
    {
        FolderListing listing(folder);
        if (listing.get() == nullptr) {
            if (errno == ENOENT || errno == ENOTDIR) return ok_status();
            return Status::failure(last_os_error_text());
        }
        // errno is cleared before each readdir, because a null answer means both the end of the
        // folder and an error, told apart only by errno.
        for (errno = 0; const dirent* entry = ::readdir(listing.get()); errno = 0) {
            const std::string name = entry->d_name;
            if (!is_settled_copy_name(name, year)) continue;
            struct stat info {};
            // Links, folders and entries that vanish in the meantime are skipped, so only regular
            // files are ever removed.
            if (::lstat((folder / name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            const auto stamp = settled_copy_stamp(name, year);
            copies.push_back({name, stamp ? *stamp : static_cast<UnixSeconds>(info.st_mtime)});
        }
        if (errno != 0) return Status::failure(last_os_error_text());
    }
    std::vector<UnixSeconds> times;
    for (const SettledCopy& copy : copies) times.push_back(copy.time);
    // The answer matches copies by index, one flag per copy.
    const std::vector<bool> keep = copies_to_keep(times, now);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (keep[i]) continue;
        // A copy already gone counts as removed; any other failure stops the thinning, and copies
        // removed before it stay removed.
        if (::unlink((folder / copies[i].name).c_str()) != 0 && errno != ENOENT) {
            return Status::failure(last_os_error_text());
        }
    }
    return ok_status();
}

}  // namespace slantfors
