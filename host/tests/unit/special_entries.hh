#pragma once
// Entries that are no regular file, for the tests of what the host does when
// one stands where a year file belongs.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace slantfors::test_support {

struct SpecialEntry {
    const char* kind;
    // Makes the entry at the path; a link's target is put in `elsewhere`.
    std::function<void(const std::filesystem::path& at, const std::filesystem::path& elsewhere)>
        make;
};

// A link to a file holding "target text", a dangling link, a FIFO, a unix socket.
const std::vector<SpecialEntry>& special_entries();

// What kind of entry is at the path itself (lstat): "link", "fifo", "socket",
// "file", "folder", "none" or "other".
std::string entry_kind_at(const std::filesystem::path& path);

}  // namespace slantfors::test_support
