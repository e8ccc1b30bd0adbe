/*
 * Builds entries that are not regular files and reports what stands at a path. The tests use them
 * to put such an entry where a stored file belongs. Each entry pairs a description with a maker
 * that takes the place to create it and a separate folder for any link target. entry_kind_at reads
 * the entry itself with lstat, so a link is reported as a link rather than as what it points to.
 */
#include "special_entries.hh"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace slantfors::test_support {
namespace {

void make_link_to_file(const fs::path& at, const fs::path& elsewhere) {
    // The target is written first, so the link made next resolves to a regular file.
    std::ofstream(elsewhere / "target.json") << "target text";
    fs::create_symlink(elsewhere / "target.json", at);
}

void make_dangling_link(const fs::path& at, const fs::path& elsewhere) {
    // Nothing is ever written at the target, so this link resolves to nothing.
    fs::create_symlink(elsewhere / "nothing-here.json", at);
}

void make_fifo(const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }

// The entry stays after the descriptor closes. Bound by its name alone from
// its own folder: a socket's whole path may be no longer than 107 bytes.
void make_socket(const fs::path& at, const fs::path&) {
    const fs::path was = fs::current_path();
    fs::current_path(at.parent_path());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = at.filename().string();
    ASSERT_LT(name.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, name.c_str());
    const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
    // The working folder is restored before the results are checked, because a failed ASSERT
    // returns from this helper at once.
    fs::current_path(was);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(bound, 0);
}

}  // namespace

const std::vector<SpecialEntry>& special_entries() {
    // This is a function-local static built once on first call. Loops iterate it in this order,
    // and one test picks out the dangling link by its kind text.
    static const std::vector<SpecialEntry> entries{
        {"a link to a file", make_link_to_file},
        {"a dangling link", make_dangling_link},
        {"a FIFO", make_fifo},
        {"a unix socket", make_socket},
    };
    return entries;
}

std::string entry_kind_at(const fs::path& path) {
    struct stat info {};
    // A failed lstat, such as on a missing path, reads as "none" rather than as an error.
    if (::lstat(path.c_str(), &info) != 0) return "none";
    if (S_ISLNK(info.st_mode)) return "link";
    if (S_ISFIFO(info.st_mode)) return "fifo";
    if (S_ISSOCK(info.st_mode)) return "socket";
    if (S_ISREG(info.st_mode)) return "file";
    if (S_ISDIR(info.st_mode)) return "folder";
    return "other";
}

}  // namespace slantfors::test_support
