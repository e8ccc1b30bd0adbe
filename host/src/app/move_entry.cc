/*
 * Moves one folder entry without replacing anything at the destination, answering true when moved
 * and false when the name was taken. A no-replace rename is tried first; only when it fails with
 * the cross-device error is the entry looked at with lstat and made again at `to` by its kind,
 * then unlinked at `from`. The helpers share made_or_taken, which maps a system call's return and
 * errno to the same true, false or failure answer.
 */
#include "app/move_entry.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/no_replace.hh"
#include "app/os_error.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// Reads errno, so it must be called straight after the system call whose `rc` it is given, before
// anything else can change errno.
Result<bool> made_or_taken(int rc) {
    if (rc == 0) return Result<bool>::success(true);
    if (errno == EEXIST) return Result<bool>::success(false);
    return Result<bool>::failure(last_os_error_text());
}

Result<bool> copy_link(const fs::path& from, const fs::path& to) {
    // readlink does not add a terminating NUL, so the buffer is cut to the length it answers.
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
    if (length < 0) return Result<bool>::failure(last_os_error_text());
    target.resize(static_cast<std::size_t>(length));
    return made_or_taken(::symlink(target.c_str(), to.c_str()));
}

// A regular file swapped for a link since it was looked at is refused rather
// than read through.
Result<bool> copy_regular_file(const fs::path& from, const fs::path& to) {
    const auto bytes = read_regular_file(from, Links::refuse);
    if (!bytes.ok()) return Result<bool>::failure(bytes.error());
    return write_new_file_atomically(to, bytes.value().bytes, bytes.value().permissions);
}

// Dispatches on the mode lstat gave, so a link is copied as a link and never followed; directories
// are refused, and every other kind goes through mknod with the same mode and device number.
Result<bool> make_again(const fs::path& from, const fs::path& to, const struct stat& info) {
    if (S_ISREG(info.st_mode)) return copy_regular_file(from, to);
    if (S_ISLNK(info.st_mode)) return copy_link(from, to);
    if (S_ISDIR(info.st_mode)) return Result<bool>::failure(os_error_text(EISDIR));
    return made_or_taken(::mknod(to.c_str(), info.st_mode, info.st_rdev));
}

}  // namespace

Result<bool> move_entry_without_replacing(const fs::path& from, const fs::path& to) {
    auto renamed = rename_without_replacing(from, to);
    // The Result carries only text, so the cross-device case is told apart by comparing with the
    // text os_error_text makes for EXDEV.
    if (renamed.ok() || renamed.error() != os_error_text(EXDEV)) return renamed;
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) return Result<bool>::failure(last_os_error_text());
    auto made = make_again(from, to, info);
    // A taken name (false) returns here with `from` untouched.
    if (!made.ok() || !made.value()) return made;
    // ENOENT is let through: an entry already gone from `from` still leaves exactly one copy, the
    // one at `to`.
    if (::unlink(from.c_str()) != 0 && errno != ENOENT) {
        const std::string error = last_os_error_text();
        ::unlink(to.c_str());  // one place for the entry, as before the attempt
        return Result<bool>::failure(error);
    }
    return made;
}

}  // namespace slantfors
