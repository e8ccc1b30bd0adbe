/*
 * Keeps dated copies of a year file in a per-year folder inside the backup folder, named by year,
 * UTC stamp and an optional computer name. record_history writes a copy only once the newest is at
 * least the spacing old, then thins each computer's copies separately. keep_in_history always
 * writes one, taking the first free second. Listing reads names back with read_history_copy_name
 * and passes over anything that is not a regular file with a valid name, so other files are never
 * counted or removed.
 */
#include "app/history.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <map>
#include <system_error>

#include "app/atomic_write.hh"
#include "app/computer_name.hh"
#include "app/file_io.hh"
#include "app/folder_listing.hh"
#include "app/os_error.hh"
#include "app/paths.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr std::string_view kStampFormat = "%Y%m%d-%H%M%S";
// Must match what kStampFormat produces: eight date digits, a dash, six time digits.
constexpr std::size_t kStampLength = 15;  // YYYYMMDD-HHMMSS

std::string year_prefix(std::uint32_t year) {
    return std::string(kYearFilePrefix) + std::to_string(year) + "-";
}

// Formats in UTC, so a name reads back the same whatever the local time zone. Example: 0 gives
// "19700101-000000".
std::string stamp_of(UnixSeconds time) {
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, std::string(kStampFormat).c_str(), &utc);
    return text;
}

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view digits) {
    int value = 0;
    // Only called on runs of at most four digits, so the value always fits an int.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::optional<UnixSeconds> parse_stamp(std::string_view stamp) {
    // Checks the shape first, so the numbers below are read only from digits.
    if (stamp.size() != kStampLength || stamp[8] != '-') return std::nullopt;
    if (!all_digits(stamp.substr(0, 8)) || !all_digits(stamp.substr(9))) return std::nullopt;
    std::tm utc{};
    utc.tm_year = number(stamp.substr(0, 4)) - 1900;
    utc.tm_mon = number(stamp.substr(4, 2)) - 1;
    utc.tm_mday = number(stamp.substr(6, 2));
    utc.tm_hour = number(stamp.substr(9, 2));
    utc.tm_min = number(stamp.substr(11, 2));
    utc.tm_sec = number(stamp.substr(13, 2));
    // timegm reads the fields as UTC and rolls over ones out of range, so a month of 13 becomes
    // January of the next year.
    const std::time_t time = ::timegm(&utc);
    // A stamp that names no real moment ("20261345-…") reads back differently.
    if (stamp_of(time) != stamp) return std::nullopt;
    return static_cast<UnixSeconds>(time);
}

// Each computer's copies are thinned on their own: the newest of a day is what
// the day ended with on that computer, and two computers sharing the backup
// folder each ended the day with their own.
std::vector<bool> copies_to_keep_per_computer(const std::vector<HistoryCopy>& copies,
                                              UnixSeconds now) {
    // Groups by computer name; copies with no name form one group of their own.
    std::map<std::string, std::vector<std::size_t>> by_computer;
    for (std::size_t i = 0; i < copies.size(); ++i) by_computer[copies[i].computer].push_back(i);
    std::vector<bool> keep(copies.size(), false);
    for (const auto& [computer, indices] : by_computer) {
        std::vector<UnixSeconds> times;
        for (const std::size_t i : indices) times.push_back(copies[i].time);
        // copies_to_keep answers one flag per time, in the order given, so the flags map back
        // through indices.
        const std::vector<bool> kept = copies_to_keep(times, now);
        for (std::size_t n = 0; n < indices.size(); ++n) keep[indices[n]] = kept[n];
    }
    return keep;
}

Status remove_thinned(const fs::path& folder, const std::vector<HistoryCopy>& copies,
                      UnixSeconds now) {
    const std::vector<bool> keep = copies_to_keep_per_computer(copies, now);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (keep[i]) continue;
        // A copy already gone counts as removed; any other failure stops the thinning and is
        // reported.
        if (::unlink((folder / copies[i].name).c_str()) != 0 && errno != ENOENT) {
            return Status::failure(last_os_error_text());
        }
    }
    return ok_status();
}

Status make_history_folder(const fs::path& backup_folder, std::uint32_t year) {
    // Inside the backup folder, which exists: never anything above it.
    for (const fs::path& folder :
         {backup_folder / std::string(kHistoryFolderName), history_folder(backup_folder, year)}) {
        // Parent first, since mkdir makes one level at a time. An existing entry of that name is
        // taken as made.
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            return Status::failure(last_os_error_text());
        }
    }
    return ok_status();
}

}  // namespace

fs::path history_folder(const fs::path& backup_folder, std::uint32_t year) {
    return backup_folder / std::string(kHistoryFolderName) / std::to_string(year);
}

std::string history_copy_name(std::uint32_t year, UnixSeconds time, std::string_view computer) {
    std::string name = year_prefix(year) + stamp_of(time);
    // The stamp follows the year and a dash. The computer part, when given, adds a dash and the
    // name before the suffix.
    if (!computer.empty()) name += "-" + std::string(computer);
    return name + std::string(kYearFileSuffix);
}

std::optional<UnixSeconds> history_stamp_time(std::string_view stamp) { return parse_stamp(stamp); }

std::optional<HistoryName> read_history_copy_name(std::string_view name, std::uint32_t year) {
    const std::string prefix = year_prefix(year);
    // The stamp must follow directly after this year's prefix, and the name must end in the
    // year-file suffix.
    if (!name.starts_with(prefix) || !name.ends_with(kYearFileSuffix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    name.remove_suffix(kYearFileSuffix.size());
    const auto time = parse_stamp(name.substr(0, kStampLength));
    if (!time) return std::nullopt;
    // A valid stamp guarantees at least 15 characters here, so this is the text after the stamp.
    std::string_view computer = name.substr(std::min(name.size(), kStampLength));
    if (computer.empty()) return HistoryName{*time, {}};
    if (computer[0] != '-') return std::nullopt;
    computer.remove_prefix(1);
    // A computer part that is not a file-safe name makes the whole name unread, so the file is not
    // treated as a copy.
    if (!is_file_safe_computer_name(computer)) return std::nullopt;
    return HistoryName{*time, std::string(computer)};
}

std::optional<UnixSeconds> history_copy_time(std::string_view name, std::uint32_t year) {
    const auto read = read_history_copy_name(name, year);
    if (!read) return std::nullopt;
    return read->time;
}

Result<std::vector<HistoryCopy>> list_dated_files(const fs::path& folder, std::uint32_t year,
                                                  TimeOfName time_of) {
    using Copies = Result<std::vector<HistoryCopy>>;
    std::vector<HistoryCopy> copies;
    FolderListing listing(folder);
    if (listing.get() == nullptr) {
        // A missing history folder, or a non-folder in its place, means no copies yet rather than
        // an error.
        if (errno == ENOENT || errno == ENOTDIR) return Copies::success(std::move(copies));
        return Copies::failure(last_os_error_text());
    }
    // errno is zeroed before each readdir. A null answer with errno still 0 is the end; any other
    // errno is a listing error.
    for (errno = 0; const dirent* entry = ::readdir(listing.get()); errno = 0) {
        const auto time = time_of(entry->d_name, year);
        struct stat info {};
        // Uses lstat, so a link with a valid name is skipped rather than followed to a file
        // elsewhere.
        if (!time || ::lstat((folder / entry->d_name).c_str(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode)) continue;
        copies.push_back({entry->d_name, *time, static_cast<std::uintmax_t>(info.st_size)});
    }
    if (errno != 0) return Copies::failure(last_os_error_text());
    return Copies::success(std::move(copies));
}

Result<std::vector<HistoryCopy>> list_history(const fs::path& backup_folder, std::uint32_t year) {
    auto copies = list_dated_files(history_folder(backup_folder, year), year, history_copy_time);
    if (copies.ok()) {
        for (HistoryCopy& copy : copies.value()) {
            // Always has a value: list_dated_files kept only names that history_copy_time read
            // with the same parser.
            copy.computer = read_history_copy_name(copy.name, year)->computer;
        }
        // Newest first; record_history depends on this order to find the newest copy.
        std::sort(copies.value().begin(), copies.value().end(),
                  [](const HistoryCopy& a, const HistoryCopy& b) { return a.time > b.time; });
    }
    return copies;
}

Result<bool> record_history(const fs::path& backup_folder, std::uint32_t year,
                            std::string_view contents, UnixSeconds now, std::string_view computer) {
    auto copies = list_history(backup_folder, year);
    if (!copies.ok()) return Result<bool>::failure(copies.error());
    // Copies that is_far_ahead flags against now are passed over. The first other copy in
    // newest-first order decides.
    const auto newest =
        std::find_if(copies.value().begin(), copies.value().end(),
                     [&](const HistoryCopy& copy) { return !is_far_ahead(copy.time, now); });
    // Due when there is no such copy or it is at least kHistorySpacing old. When not due nothing
    // is written, but thinning still runs.
    const bool due = newest == copies.value().end() || now - newest->time >= kHistorySpacing;
    if (due) {
        if (auto made = make_history_folder(backup_folder, year); !made.ok()) {
            return Result<bool>::failure(made.error());
        }
        const std::string name = history_copy_name(year, now, computer);
        const auto written =
            write_new_file_atomically(history_folder(backup_folder, year) / name, contents);
        if (!written.ok()) return Result<bool>::failure(written.error());
        // A copy of this very second is there already: it stands for this one.
        if (written.value()) copies.value().push_back({name, now, 0, false, std::string(computer)});
    }
    // Thinning sees the new copy too, weighed with the others of its computer. remove_thinned
    // reads only name, time and computer, so the size of 0 does not matter.
    if (auto thinned = remove_thinned(history_folder(backup_folder, year), copies.value(), now);
        !thinned.ok()) {
        return Result<bool>::failure(thinned.error());
    }
    return Result<bool>::success(due);
}

Result<std::string> keep_in_history(const fs::path& backup_folder, std::uint32_t year,
                                    std::string_view contents, UnixSeconds now,
                                    std::string_view computer) {
    if (auto made = make_history_folder(backup_folder, year); !made.ok()) {
        return Result<std::string>::failure(made.error());
    }
    // Within one minute of seconds there is always a free name.
    for (UnixSeconds time = now; time < now + 60; ++time) {
        const std::string name = history_copy_name(year, time, computer);
        const auto written =
            write_new_file_atomically(history_folder(backup_folder, year) / name, contents);
        if (!written.ok()) return Result<std::string>::failure(written.error());
        if (written.value()) return Result<std::string>::success(name);
    }
    return Result<std::string>::failure(os_error_text(EEXIST));
}

// Only copies of the same size are read: most differ in size.
Result<bool> history_holds(const fs::path& backup_folder, std::uint32_t year,
                           std::string_view bytes) {
    const auto copies = list_history(backup_folder, year);
    if (!copies.ok()) return Result<bool>::failure(copies.error());
    for (const HistoryCopy& copy : copies.value()) {
        if (copy.size != bytes.size()) continue;
        const auto held = read_regular_file(history_folder(backup_folder, year) / copy.name);
        // A copy that cannot be read is passed over rather than failing the check.
        if (held.ok() && held.value().bytes == bytes) return Result<bool>::success(true);
    }
    return Result<bool>::success(false);
}

UnixSeconds written_at(const fs::path& file, UnixSeconds now) {
    struct stat info {};
    // A file that cannot be looked at, or dated at or before the epoch, counts as written now. A
    // future time is capped at now.
    if (::stat(file.c_str(), &info) != 0 || info.st_mtime <= 0) return now;
    return std::min<UnixSeconds>(info.st_mtime, now);
}

HistoryTotals history_totals(const fs::path& backup_folder) {
    HistoryTotals totals;
    std::error_code error;
    const fs::path root = backup_folder / std::string(kHistoryFolderName);
    // The error_code forms keep the walk from throwing. The first error ends it with what was
    // counted so far, and a missing history folder gives zero copies.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == ".json") {
            ++totals.copies;
            totals.bytes += it->file_size(error);
        }
    }
    return totals;
}

UnixSeconds unix_now() {
    // Whole seconds since the Unix epoch by the system clock.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace slantfors
