/*
 * Reads a folder's free space and writability, and compares two readings to tell whether a refused
 * write may now succeed.
 */
#include "app/folder_room.hh"

#include <sys/statvfs.h>
#include <unistd.h>

namespace slantfors {

std::optional<FolderRoom> room_of(const std::filesystem::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    // f_bavail counts blocks free to unprivileged users, in units of f_frsize.
    return FolderRoom{static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize,
                      ::access(folder.c_str(), W_OK) == 0};
}

bool has_more_room(const FolderRoom& was, const FolderRoom& now) {
    return now.free_bytes > was.free_bytes || (now.writable && !was.writable);
}

}  // namespace slantfors
