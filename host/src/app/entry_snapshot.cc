/*
 * Captures a folder entry without following links, and recreates it under a new name. A file is
 * captured by its bytes and permission bits, a link by its target text, and a FIFO, socket or
 * device node by its kind and device number. snapshot_entry fills what make_entry writes and
 * same_content compares, and folders are refused on both sides.
 */
#include "app/entry_snapshot.hh"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/os_error.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

Result<std::string> link_text(const fs::path& path) {
    // readlink writes no terminating zero, so the text is cut to the length it returns.
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
    if (length < 0) return Result<std::string>::failure(last_os_error_text());
    text.resize(static_cast<std::size_t>(length));
    return Result<std::string>::success(std::move(text));
}

// Maps a create call to made (true), name taken (false, EEXIST) or the system's error. errno must
// be read straight after the call.
Result<bool> made_or_taken(int rc) {
    if (rc == 0) return Result<bool>::success(true);
    if (errno == EEXIST) return Result<bool>::success(false);
    return Result<bool>::failure(last_os_error_text());
}

Result<bool> make_new(const fs::path& path, const EntrySnapshot& snapshot) {
    switch (snapshot.type) {
        case S_IFREG:
            return write_new_file_atomically(path, snapshot.bytes, snapshot.permissions);
        case S_IFLNK:
            return made_or_taken(::symlink(snapshot.bytes.c_str(), path.c_str()));
        case S_IFDIR:
            return Result<bool>::failure(std::string(kNotRegularFileText));
        default:
            // mknod takes the kind and the permission bits in one mode; the device number only
            // counts for device nodes.
            return made_or_taken(
                ::mknod(path.c_str(), snapshot.type | snapshot.permissions, snapshot.device));
    }
}

}  // namespace

Result<EntrySnapshot> snapshot_entry(const fs::path& path) {
    using Snapshot = Result<EntrySnapshot>;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return Snapshot::failure(last_os_error_text());
    // device stays 0 except for nodes, so same_content compares only what each kind uses.
    EntrySnapshot snapshot{info.st_mode & S_IFMT, info.st_mode & 07777, 0, {}, info.st_mtim};
    switch (snapshot.type) {
        case S_IFREG: {
            // A file swapped for a link since it was looked at is refused, never read through.
            auto file = read_regular_file(path, Links::refuse);
            if (!file.ok()) return Snapshot::failure(file.error());
            snapshot.bytes = std::move(file.value().bytes);
            snapshot.permissions = file.value().permissions;
            break;
        }
        case S_IFLNK: {
            auto text = link_text(path);
            if (!text.ok()) return Snapshot::failure(text.error());
            snapshot.bytes = std::move(text.value());
            break;
        }
        case S_IFDIR:
            return Snapshot::failure(std::string(kNotRegularFileText));
        default:
            snapshot.device = info.st_rdev;
    }
    return Snapshot::success(std::move(snapshot));
}

bool same_content(const EntrySnapshot& a, const EntrySnapshot& b) {
    return a.type == b.type && a.bytes == b.bytes && a.device == b.device;
}

Result<bool> make_entry(const fs::path& path, const EntrySnapshot& snapshot) {
    auto made = make_new(path, snapshot);
    // A taken name (false) or a failure is returned as it is, and the existing entry's time is
    // left alone.
    if (!made.ok() || !made.value()) return made;
    // Best effort: the dates a history or a list shows come from here, but a copy
    // that has its bytes has everything that matters.
    const timespec times[2] = {{0, UTIME_OMIT}, snapshot.modified};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return made;
}

}  // namespace slantfors
