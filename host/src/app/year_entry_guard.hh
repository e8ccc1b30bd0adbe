#pragma once
// A year folder that a sync engine shares may bring in, under a year file's
// name, something that is no file at all: a link (to anywhere on this
// computer), a device, a FIFO or a socket. Such an entry is never written
// through and never read; it is moved itself, never its target, out of the
// year folder into this computer's own "<data folder>/Undanlagt/<year>/", where
// it no longer syncs, and the year is written as a plain file in its place.

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hh"

namespace slantfors {

inline constexpr std::string_view kSetAsideFolderName = "Undanlagt";

// Why an entry of the year folder was moved out of it, as the page shows it.
inline constexpr std::string_view kNotAPlainFileReason =
    "Filen är ingen vanlig fil (en länk, en enhet eller en FIFO)";
inline constexpr std::string_view kNotAYearReason = "Filen är inte en läsbar årsfil";
inline constexpr std::string_view kTooLargeReason = "Filen är större än 32 MiB";

// What is at a path, the entry itself (lstat): nothing, a regular file, a
// folder, or something else (a link, a device, a FIFO, a socket).
enum class EntryKind { none, regular, folder, other };
struct Entry {
    EntryKind kind = EntryKind::none;
    struct stat info {};
};
// Fails only when the entry cannot be looked at (a folder on the way that may
// not be searched); a missing one is EntryKind::none.
Result<Entry> look_at_entry(const std::filesystem::path& path);

// "<data folder>/Undanlagt/<year>"
std::filesystem::path set_aside_folder(std::uint32_t year);

// Moves the entry at `entry` into set_aside_folder(year) as
// "<its name>.<UTC YYYYMMDD-HHMMSS>", "-1", "-2", … added when that is taken.
// Answers its new full path.
Result<std::filesystem::path> move_out_of_year_folder(const std::filesystem::path& entry,
                                                      std::uint32_t year,
                                                      std::chrono::system_clock::time_point now);

struct MovedAside {
    std::string name;  // the entry's name in the year folder
    std::filesystem::path moved_to;

    bool operator==(const MovedAside&) const = default;
};

// Before a save writes `year_file`: an entry there that is neither a regular
// file nor a folder is moved out of the year folder, and the save may then
// write a plain file; a folder is left for the write to refuse. Fails, with
// the reason in Swedish, when it cannot be moved: the save must then not
// write. What was moved is kept for take_moved_aside.
Status guard_year_entry(std::uint32_t year, const std::filesystem::path& year_file);

// What the last guard_year_entry of `year` moved, forgotten with the answer.
std::optional<MovedAside> take_moved_aside(std::uint32_t year);

}  // namespace slantfors
