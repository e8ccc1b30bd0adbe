/*
 * Tells whether a backup folder is also written by another computer, and before a year's backup
 * copy is replaced, keeps in the history a copy this computer did not write. Two signs count as
 * sharing: a history copy named for another computer, or a year's copy whose fingerprint differs
 * from what last_mirrored recorded for it. The keeping path reads the copy in place and skips it
 * when it matches the replacement or this computer's last write; otherwise it files it under the
 * writer named inside it.
 */
#include "app/shared_backup.hh"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/computer_name.hh"
#include "app/file_io.hh"
#include "app/folder_listing.hh"
#include "app/last_mirrored.hh"
#include "app/paths.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using nlohmann::json;

// "2026" as the year it names, with no sign, no leading zero and nothing after,
// as year_file_name and the history's folders write it; nothing for any other text.
std::optional<std::uint32_t> year_named(std::string_view digits) {
    std::uint32_t year = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), year);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // The round trip rejects other spellings of a number: "02026" reads as 2026 but prints as
    // "2026", so it gives nothing; empty text already fails in from_chars.
    if (std::to_string(year) != digits) return std::nullopt;
    return year;
}

// A copy in the history named for a computer other than `this_computer`.
bool history_names_another(const fs::path& backup_folder, std::string_view this_computer) {
    FolderListing years(backup_folder / std::string(kHistoryFolderName));
    // A history folder that is missing or cannot be opened counts as no sign of another computer.
    if (years.get() == nullptr) return false;
    while (const dirent* entry = ::readdir(years.get())) {
        const auto year = year_named(entry->d_name);
        if (!year) continue;
        const auto copies = list_history(backup_folder, *year);
        if (!copies.ok()) continue;
        for (const HistoryCopy& copy : copies.value()) {
            // A copy with no computer name says nothing about its writer, so only a nonempty name
            // unlike this computer's counts.
            if (!copy.computer.empty() && copy.computer != this_computer) return true;
        }
    }
    return false;
}

// The year of a backup copy's name, "slantfors-2026.json"; nothing for others.
std::optional<std::uint32_t> year_of_copy(std::string_view name) {
    if (!name.starts_with(kYearFilePrefix) || !name.ends_with(kYearFileSuffix)) return std::nullopt;
    name.remove_prefix(kYearFilePrefix.size());
    name.remove_suffix(kYearFileSuffix.size());
    return year_named(name);
}

// A year's backup copy that is not what this computer last wrote there. A year
// this computer never wrote says nothing: it may be its own from before the
// record was kept.
bool copy_written_by_another(const fs::path& backup_folder, std::uint32_t year) {
    const auto recorded = last_mirrored(backup_folder, year);
    if (!recorded) return false;
    const auto copy = read_regular_file(backup_folder / year_file_name(year));
    // A copy that cannot be read is no sign either; only a readable copy with a different
    // fingerprint is.
    return copy.ok() && fingerprint_of(copy.value().bytes) != *recorded;
}

bool backup_copy_of_another(const fs::path& backup_folder) {
    FolderListing listing(backup_folder);
    if (listing.get() == nullptr) return false;
    while (const dirent* entry = ::readdir(listing.get())) {
        const auto year = year_of_copy(entry->d_name);
        if (year && copy_written_by_another(backup_folder, *year)) return true;
    }
    return false;
}

}  // namespace

std::string writer_named_in(std::string_view year_text) {
    const json document = json::parse(year_text, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return {};
    const auto revision = document.find("revision");
    if (revision == document.end() || !revision->is_object()) return {};
    const auto computer = revision->find("computer");
    // Any text without a nonempty string at revision.computer gives empty text, leaving the writer
    // unknown.
    if (computer == revision->end() || !computer->is_string() || computer->empty()) return {};
    return file_safe_computer_name(computer->get<std::string>());
}

Result<std::optional<BackupCopyInPlace>> backup_copy_in_place(const fs::path& backup_folder,
                                                              std::uint32_t year) {
    using Answer = Result<std::optional<BackupCopyInPlace>>;
    fs::path copy = backup_folder / year_file_name(year);
    struct stat info {};
    // stat follows links, so a link to a regular file counts as the copy; a missing or non-regular
    // path is a success with nothing.
    if (::stat(copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Answer::success({});
    auto file = read_regular_file(copy);
    if (!file.ok()) return Answer::failure(file.error());
    return Answer::success(BackupCopyInPlace{std::move(copy), std::move(file.value().bytes)});
}

Status keep_copy_in_history(const fs::path& backup_folder, std::uint32_t year,
                            const BackupCopyInPlace& copy, std::string_view writer,
                            UnixSeconds now) {
    const auto held = history_holds(backup_folder, year, copy.bytes);
    if (!held.ok()) return Status::failure(held.error());
    // Bytes the history already holds are not kept a second time.
    if (held.value()) return ok_status();
    // Filed under the time written_at gives for the copy's path, with now passed along, and under
    // the given writer.
    const auto kept = keep_in_history(backup_folder, year, copy.bytes, written_at(copy.path, now),
                                      std::string(writer));
    if (!kept.ok()) return Status::failure(kept.error());
    return ok_status();
}

Status keep_others_backup_copy(const fs::path& backup_folder, std::uint32_t year,
                               const BackupCopyInPlace& copy, std::string_view replacement,
                               UnixSeconds now) {
    // Nothing is kept when the replacement loses nothing (the same bytes) or the copy is the one
    // this computer last mirrored there.
    if (copy.bytes == replacement ||
        last_mirrored(backup_folder, year) == fingerprint_of(copy.bytes)) {
        return ok_status();
    }
    return keep_copy_in_history(backup_folder, year, copy, writer_named_in(copy.bytes), now);
}

Status keep_others_backup_copy(const fs::path& backup_folder, std::uint32_t year,
                               std::string_view replacement, UnixSeconds now) {
    const auto copy = backup_copy_in_place(backup_folder, year);
    if (!copy.ok()) return Status::failure(copy.error());
    // No regular copy in place, so nothing to keep.
    if (!copy.value()) return ok_status();
    return keep_others_backup_copy(backup_folder, year, *copy.value(), replacement, now);
}

bool is_backup_folder_shared(const fs::path& backup_folder, std::string_view this_computer) {
    // Either sign alone makes the folder count as shared; the history is looked at first.
    return history_names_another(backup_folder, this_computer) ||
           backup_copy_of_another(backup_folder);
}

}  // namespace slantfors
