#include "app/set_aside.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/os_error.hh"
#include "app/paths.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using SetAside = Result<std::optional<std::string>>;

// Enough for any number of failed loads within one second.
constexpr int kMaxClashSuffix = 1000;

// rename() would silently replace a file set aside earlier; this refuses instead.
// File systems without RENAME_NOREPLACE get the same guarantee from link + unlink.
int rename_without_replacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    if (::unlink(from.c_str()) == 0) return 0;
    const int unlink_error = errno;
    ::unlink(to.c_str());  // one name for the file, as before the attempt
    errno = unlink_error;
    return -1;
}

}  // namespace

std::string utc_timestamp(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

SetAside set_aside_year_file(std::uint32_t year) {
    return set_aside_year_file(year, std::chrono::system_clock::now());
}

SetAside set_aside_year_file(std::uint32_t year, std::chrono::system_clock::time_point now) {
    const fs::path folder = data_dir();
    const fs::path file = folder / year_file_name(year);
    struct stat info {};
    // The entry itself counts, a link included: renaming a link keeps its target intact.
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return SetAside::success(std::nullopt);
        return SetAside::failure(last_os_error_text());
    }
    const std::string base = year_file_name(year) + ".unreadable-" + utc_timestamp(now);
    for (int clash = 0; clash <= kMaxClashSuffix; ++clash) {
        const fs::path target = folder / (clash == 0 ? base : base + "-" + std::to_string(clash));
        if (rename_without_replacing(file, target) == 0) {
            return SetAside::success(target.string());
        }
        if (errno != EEXIST) return SetAside::failure(last_os_error_text());
    }
    return SetAside::failure(os_error_text(EEXIST));
}

}  // namespace slantfors
