#include "app/no_replace.hh"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "app/os_error.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// Enough for any number of set-asides within one second.
constexpr int kMaxClashSuffix = 1000;

// File systems without RENAME_NOREPLACE get the same guarantee from link + unlink.
int rename_by_link(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    if (::unlink(from.c_str()) == 0) return 0;
    const int unlink_error = errno;
    ::unlink(to.c_str());  // one name for the file, as before the attempt
    errno = unlink_error;
    return -1;
}

}  // namespace

Result<bool> rename_without_replacing(const fs::path& from, const fs::path& to) {
    int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = rename_by_link(from, to);
    if (rc == 0) return Result<bool>::success(true);
    if (errno == EEXIST) return Result<bool>::success(false);
    return Result<bool>::failure(last_os_error_text());
}

Result<fs::path> place_under_new_name(const fs::path& folder, const std::string& base,
                                      const PlaceUnder& place) {
    for (int clash = 0; clash <= kMaxClashSuffix; ++clash) {
        fs::path target = folder / (clash == 0 ? base : base + "-" + std::to_string(clash));
        const auto placed = place(target);
        if (!placed.ok()) return Result<fs::path>::failure(placed.error());
        if (placed.value()) return Result<fs::path>::success(std::move(target));
    }
    return Result<fs::path>::failure(os_error_text(EEXIST));
}

}  // namespace slantfors
