/*
 * Recognises a year file's name and the conflict copies sync engines leave beside it.
 * read_year_file_name strips the suffix and hands the rest to leading_year, which consumes the
 * prefix and a canonical year in place. Whatever then remains must be nothing, for the year file,
 * or one of two conflict marks.
 */
#include "app/sync_names.hh"

#include <charconv>
#include <string>

#include "app/paths.hh"

namespace slantfors {
namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "slantfors-2026" followed by the rest of the name; the year as the year file's
// name writes it (no sign, no leading zeros).
std::optional<std::uint32_t> leading_year(std::string_view& rest) {
    // Each step shortens rest in place; a failure after the prefix leaves it shortened, but
    // read_year_file_name then rejects the name, so nothing reads it.
    if (!rest.starts_with(kYearFilePrefix)) return std::nullopt;
    rest.remove_prefix(kYearFilePrefix.size());
    const auto digits_end = rest.find_first_not_of("0123456789");
    const std::string_view digits = rest.substr(0, digits_end);
    // Leading zeros are refused so each year has one name: "slantfors-02026" would otherwise read
    // as 2026.
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
    std::uint32_t year = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), year);
    // from_chars reports an out-of-range error for digits beyond a 32-bit year, so such a name is
    // rejected instead of wrapping.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    rest.remove_prefix(digits.size());
    return year;
}

// ".sync-conflict-YYYYMMDD-HHMMSS-DEVICE"
bool is_syncthing_mark(std::string_view mark) {
    static constexpr std::string_view kStart = ".sync-conflict-";
    if (!mark.starts_with(kStart)) return false;
    mark.remove_prefix(kStart.size());
    // After the start come 8 date digits at 0 to 7, a dash at 8, 6 time digits at 9 to 14 and a
    // dash at 15; requiring 17 characters leaves at least one for the device.
    if (mark.size() < 17 || !all_digits(mark.substr(0, 8)) || mark[8] != '-' ||
        !all_digits(mark.substr(9, 6)) || mark[15] != '-') {
        return false;
    }
    const std::string_view device = mark.substr(16);
    return !device.empty() &&
           device.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0234567") == std::string_view::npos;
}

// " (conflicted copy …)" or " (Anna's conflicted copy …)", perhaps followed by a
// number the engine adds when the name was taken: " (1)".
bool is_bracketed_mark(std::string_view mark) {
    if (!mark.starts_with(" (")) return false;
    // Only the first closing bracket ends the mark; what follows must be nothing or a bracketed
    // count such as " (1)".
    const auto close = mark.find(')');
    if (close == std::string_view::npos) return false;
    const std::string_view inside = mark.substr(2, close - 2);
    if (inside.find("conflicted copy") == std::string_view::npos) return false;
    const std::string_view after = mark.substr(close + 1);
    return after.empty() || (after.starts_with(" (") && after.ends_with(")") &&
                             all_digits(after.substr(2, after.size() - 3)));
}

}  // namespace

std::optional<YearFileName> read_year_file_name(std::string_view name) {
    // A slash or NUL is rejected before anything else, so a name that passes can never reach
    // outside its folder.
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    if (!name.ends_with(kYearFileSuffix)) return std::nullopt;
    std::string_view rest = name.substr(0, name.size() - kYearFileSuffix.size());
    const auto year = leading_year(rest);
    if (!year) return std::nullopt;
    if (rest.empty()) return YearFileName{*year, false};
    if (is_syncthing_mark(rest) || is_bracketed_mark(rest)) return YearFileName{*year, true};
    return std::nullopt;
}

}  // namespace slantfors
