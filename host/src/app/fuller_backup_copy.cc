/*
 * Keeps the year's backup copy in the history before it is overwritten by a replacement holding
 * fewer year entries. The second overload finds the copy in place and defers to the first.
 */
#include "app/fuller_backup_copy.hh"

#include <string>

#include "app/computer_name.hh"
#include "app/shared_backup.hh"
#include "app/year_entries.hh"

namespace fs = std::filesystem;

namespace slantfors {

Status keep_fuller_backup_copy(const fs::path& backup_folder, std::uint32_t year,
                               const BackupCopyInPlace& copy, std::string_view replacement,
                               UnixSeconds now) {
    // Identical bytes, or at least as many entries, need no trace; only a shrinking replacement
    // goes on.
    if (copy.bytes == replacement) return ok_status();
    if (count_year_entries(replacement) >= count_year_entries(copy.bytes)) return ok_status();
    std::string writer = writer_named_in(copy.bytes);
    // A copy whose text names no writer is credited to this computer, in its file-safe form.
    if (writer.empty()) writer = file_safe_computer_name(computer_name());
    return keep_copy_in_history(backup_folder, year, copy, writer, now);
}

Status keep_fuller_backup_copy(const fs::path& backup_folder, std::uint32_t year,
                               std::string_view replacement, UnixSeconds now) {
    const auto copy = backup_copy_in_place(backup_folder, year);
    if (!copy.ok()) return Status::failure(copy.error());
    if (!copy.value()) return ok_status();
    return keep_fuller_backup_copy(backup_folder, year, *copy.value(), replacement, now);
}

}  // namespace slantfors
