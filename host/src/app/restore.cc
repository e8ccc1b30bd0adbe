#include "app/restore.hh"

#include <dirent.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/folder_listing.hh"
#include "app/os_error.hh"
#include "app/paths.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using Count = Result<std::uint32_t>;

// The copy replaces its destination whole, with the backup file's permission bits.
Status copy_entry(const fs::path& source, const fs::path& destination) {
    auto file = read_regular_file(source);
    if (!file.ok()) return Status::failure(file.error());
    return write_file_atomically(destination, file.value().bytes, file.value().permissions);
}

Count copy_restorable_entries(DIR* listing, const fs::path& from, const fs::path& to) {
    std::uint32_t count = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) {
            if (errno != 0) return Count::failure(last_os_error_text());
            return Count::success(count);
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !is_restorable_name(name)) continue;
        const std::string file_name(name);
        if (auto copied = copy_entry(from / file_name, to / file_name); !copied.ok()) {
            return Count::failure(copied.error());
        }
        ++count;
    }
}

}  // namespace

bool is_restorable_name(std::string_view name) {
    // Both ends are ASCII, so comparing bytes judges a name that is not UTF-8
    // exactly as reading it as text would.
    return name.starts_with(kYearFilePrefix) && name.ends_with(kYearFileSuffix);
}

Result<std::uint32_t> restore_from_backup(std::string_view backup_path) {
    const auto backup = backup_folder(backup_path);
    if (!backup || !exists_following_links(*backup)) {
        return Count::failure(std::string(kBackupNotFoundText));
    }
    const fs::path destination = data_dir();
    FolderListing listing(*backup);
    if (listing.get() == nullptr) return Count::failure(last_os_error_text());
    return copy_restorable_entries(listing.get(), *backup, destination);
}

}  // namespace slantfors
