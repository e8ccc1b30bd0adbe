/*
 * Renames year or settings files the interface could not read to a time-stamped name in their own
 * folder, never over a file already there. set_aside_file does the renaming. After a successful
 * set-aside of a year file, the year variant records what is now at the path in the seen-year
 * record and notes the year's absence in the arrivals, so the move is not taken for news.
 */
#include "app/set_aside.hh"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "app/no_replace.hh"
#include "app/os_error.hh"
#include "app/paths.hh"
#include "app/seen_year_files.hh"
#include "app/year_arrivals.hh"
#include "app/year_folder.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr std::string_view kUnreadableMark = "unreadable";

}  // namespace

std::string utc_timestamp(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    // The stamp takes sixteen characters, well inside the 32-byte buffer, which also holds the
    // terminating zero.
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

SetAside set_aside_file(const fs::path& file, std::string_view mark,
                        std::chrono::system_clock::time_point now) {
    struct stat info {};
    // The entry itself counts, a link included: renaming a link keeps its target intact.
    if (::lstat(file.c_str(), &info) != 0) {
        // Nothing at the path, or a path through something that is not a folder, counts as nothing
        // to set aside; only other lstat errors fail.
        if (errno == ENOENT || errno == ENOTDIR) return SetAside::success(std::nullopt);
        return SetAside::failure(last_os_error_text());
    }
    const std::string base =
        file.filename().string() + "." + std::string(mark) + "-" + utc_timestamp(now);
    // place_under_new_name is given the base name and a rename that will not replace a file
    // already there, so an earlier set-aside under the same stamp is never overwritten.
    const auto moved = place_under_new_name(file.parent_path(), base, [&](const fs::path& target) {
        return rename_without_replacing(file, target);
    });
    if (!moved.ok()) return SetAside::failure(moved.error());
    return SetAside::success(moved.value().string());
}

SetAside set_aside_year_file(std::uint32_t year) {
    return set_aside_year_file(year, std::chrono::system_clock::now());
}

SetAside set_aside_year_file(std::uint32_t year, std::chrono::system_clock::time_point now) {
    const auto file = year_file_path(year);
    if (!file.ok()) return SetAside::failure(file.error());
    auto set_aside = set_aside_file(file.value(), kUnreadableMark, now);
    if (set_aside.ok()) {
        // Records what the path holds after the move, so a later save there compares against that
        // rather than against the file moved away.
        seen_year_files().note_as_is(file.value());
        // Moved away at the page's own asking: no news of a year removed.
        year_arrivals().note_absent(year);
    }
    return set_aside;
}

SetAside set_aside_settings_file() {
    return set_aside_settings_file(std::chrono::system_clock::now());
}

SetAside set_aside_settings_file(std::chrono::system_clock::time_point now) {
    return set_aside_file(settings_file_path(), kUnreadableMark, now);
}

}  // namespace slantfors
