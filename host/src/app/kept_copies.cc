/*
 * Manages the kept copies "<year file>.kept-<stamp>" with an optional "-n" in the backup folder:
 * making one from the year's backup copy, listing them, loading the newest and moving them into
 * the history. Every reader of these names goes through kept_copy_order, directly or through
 * kept_copy_time, so a name it rejects is neither listed, loaded nor moved. A missing backup
 * folder means no copies to list, keep or load, but makes settling fail.
 */
#include "app/kept_copies.hh"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>

#include "app/atomic_write.hh"
#include "app/backup_location.hh"
#include "app/file_io.hh"
#include "app/no_replace.hh"
#include "app/os_error.hh"
#include "app/paths.hh"
#include "app/set_aside.hh"
#include "app/storage.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr std::string_view kKeptMark = ".kept-";
// "20261216T115229Z"
constexpr std::size_t kStampLength = 16;
// Far more set-asides within one second than will ever happen.
constexpr std::size_t kLongestClash = 9;

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool is_stamp(std::string_view text) {
    return text.size() == kStampLength && all_digits(text.substr(0, 8)) && text[8] == 'T' &&
           all_digits(text.substr(9, 6)) && text[15] == 'Z';
}

std::string kept_prefix(std::uint32_t year) {
    return year_file_name(year) + std::string(kKeptMark);
}

// The time a kept copy of `year` was made, read from its name ("…kept-
// 20261216T115229Z-1" as 2026-12-16 11:52:29); nothing for any other name.
std::optional<UnixSeconds> kept_copy_time(std::string_view name, std::uint32_t year) {
    const auto order = kept_copy_order(name, year);
    if (!order) return std::nullopt;
    const std::string& stamp = order->stamp;
    // Turns "20261216T115229Z" into "20261216-115229", the stamp form the history reads.
    return history_stamp_time(stamp.substr(0, 8) + "-" + stamp.substr(9, 6));
}

// Every kept copy of the year in `folder` that is a file of its own.
Result<std::vector<HistoryCopy>> kept_copies_in(const fs::path& folder, std::uint32_t year) {
    // Only files of their own count; links and folders with a kept name are left out by
    // list_dated_files.
    auto copies = list_dated_files(folder, year, kept_copy_time);
    if (copies.ok()) {
        for (HistoryCopy& copy : copies.value()) copy.kept = true;
    }
    return copies;
}

// The newest kept copy's name (by the time in its name, then its "-n"); nothing
// when there is none or no folder to list.
Result<std::optional<std::string>> newest_kept_copy(const fs::path& folder, std::uint32_t year) {
    using Found = Result<std::optional<std::string>>;
    const auto copies = kept_copies_in(folder, year);
    if (!copies.ok()) return Found::failure(copies.error());
    std::optional<std::string> newest;
    KeptCopyOrder newest_order;
    for (const HistoryCopy& copy : copies.value()) {
        // Cannot be empty: the listing took only names that kept_copy_order accepts. Comparing
        // orders compares the stamp text first, then the clash number, so "…Z" (0) comes before
        // "…Z-2" (2) of the same second.
        const KeptCopyOrder order = *kept_copy_order(copy.name, year);
        if (!newest || order > newest_order) {
            newest = copy.name;
            newest_order = order;
        }
    }
    return Found::success(newest);
}

}  // namespace

Result<std::vector<HistoryCopy>> list_kept_copies(std::uint32_t year) {
    const auto folder = existing_backup_folder();
    // A backup folder that cannot be found is answered as an empty list rather than a failure.
    if (!folder.ok()) return Result<std::vector<HistoryCopy>>::success({});
    return kept_copies_in(folder.value(), year);
}

Result<std::uint32_t> settle_kept_copies(std::uint32_t year) {
    using Moved = Result<std::uint32_t>;
    const auto folder = existing_backup_folder();
    if (!folder.ok()) return Moved::failure(folder.error());
    const auto copies = kept_copies_in(folder.value(), year);
    if (!copies.ok()) return Moved::failure(copies.error());
    std::uint32_t moved = 0;
    for (const HistoryCopy& copy : copies.value()) {
        const fs::path file = folder.value() / copy.name;
        const auto bytes = read_regular_file(file);
        if (!bytes.ok()) return Moved::failure(bytes.error());
        // Written as a dated copy first, removed only then: a failure on the
        // way leaves it where the offer finds it again.
        const auto kept = keep_in_history(folder.value(), year, bytes.value().bytes, copy.time);
        if (!kept.ok()) return Moved::failure(kept.error());
        // A file already gone is still counted as moved, since its dated copy was just written.
        if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
            return Moved::failure(last_os_error_text());
        }
        ++moved;
    }
    return Moved::success(moved);
}

std::optional<KeptCopyOrder> kept_copy_order(std::string_view name, std::uint32_t year) {
    const std::string prefix = kept_prefix(year);
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    // A name too short for a stamp yields a shorter substring, which is_stamp rejects by its
    // length.
    if (!is_stamp(name.substr(0, kStampLength))) return std::nullopt;
    KeptCopyOrder order{std::string(name.substr(0, kStampLength)), 0};
    name.remove_prefix(kStampLength);
    if (name.empty()) return order;
    // "-1", "-2", …: what a clash adds, so no leading zero and never "-0".
    if (name[0] != '-') return std::nullopt;
    name.remove_prefix(1);
    // name[0] is safe here because all_digits rejected an empty rest; at most nine digits keeps
    // std::stoul from overflowing.
    if (!all_digits(name) || name[0] == '0' || name.size() > kLongestClash) return std::nullopt;
    // The checks above leave only digits without a leading zero, so std::stoul cannot throw here.
    order.clash = std::stoul(std::string(name));
    return order;
}

Result<std::optional<std::string>> keep_backup_copy(std::uint32_t year,
                                                    std::chrono::system_clock::time_point now) {
    using Kept = Result<std::optional<std::string>>;
    const auto folder = existing_backup_folder();
    if (!folder.ok()) return Kept::success(std::nullopt);
    const fs::path source = folder.value() / year_file_name(year);
    // No year file in the backup folder means nothing to keep, which is not a failure.
    if (!exists_following_links(source)) return Kept::success(std::nullopt);
    const auto file = read_regular_file(source);
    if (!file.ok()) return Kept::failure(file.error());
    // The name is the year's kept prefix plus the UTC time; a clash with an existing name gets
    // "-1", "-2", … instead of replacing it.
    const auto kept = place_under_new_name(
        folder.value(), kept_prefix(year) + utc_timestamp(now), [&](const fs::path& target) {
            // The kept copy is written with the source file's permissions.
            return write_new_file_atomically(target, file.value().bytes, file.value().permissions);
        });
    if (!kept.ok()) return Kept::failure(kept.error());
    return Kept::success(kept.value().string());
}

Result<std::string> load_backup_copy(std::uint32_t year) {
    const std::string nothing(kNothingStoredText);
    const auto folder = existing_backup_folder();
    if (!folder.ok()) return Result<std::string>::success(nothing);
    const auto newest = newest_kept_copy(folder.value(), year);
    if (!newest.ok()) return Result<std::string>::failure(newest.error());
    const fs::path file =
        folder.value() / (newest.value() ? *newest.value() : year_file_name(year));
    // A missing file answers the same nothing text as a missing backup folder.
    if (!exists_following_links(file)) return Result<std::string>::success(nothing);
    return read_text_file(file);
}

}  // namespace slantfors
