#include "app/fuller_backup_copy.hh"

#include <sys/stat.h>

#include <string>

#include "app/computer_name.hh"
#include "app/file_io.hh"
#include "app/paths.hh"
#include "app/shared_backup.hh"
#include "app/year_entries.hh"

namespace fs = std::filesystem;

namespace slantfors {

Status keep_fuller_backup_copy(const fs::path& backup_folder, std::uint32_t year,
                               std::string_view replacement, UnixSeconds now) {
    const fs::path copy = backup_folder / year_file_name(year);
    // Nothing there, or no file: no entries to lose, and the copy's own write
    // says what is wrong.
    struct stat info {};
    if (::stat(copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return ok_status();
    const auto file = read_regular_file(copy);
    if (!file.ok()) return Status::failure(file.error());
    const std::string& bytes = file.value().bytes;
    if (bytes == replacement) return ok_status();
    if (count_year_entries(replacement) >= count_year_entries(bytes)) return ok_status();
    const auto held = history_holds(backup_folder, year, bytes);
    if (!held.ok()) return Status::failure(held.error());
    if (held.value()) return ok_status();
    std::string writer = writer_named_in(bytes);
    if (writer.empty()) writer = file_safe_computer_name(computer_name());
    const auto kept = keep_in_history(backup_folder, year, bytes, written_at(copy, now), writer);
    if (!kept.ok()) return Status::failure(kept.error());
    return ok_status();
}

}  // namespace slantfors
