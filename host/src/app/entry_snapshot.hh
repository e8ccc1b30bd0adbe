#pragma once
// A folder entry taken whole, so that a copy can be made of it elsewhere and
// checked against it: a file's bytes, where a link points, or the kind of a
// FIFO, socket or device node. A link is never followed: it is copied as a link.

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "app/result.hh"

namespace slantfors {

struct EntrySnapshot {
    mode_t type = 0;         // S_IFREG, S_IFLNK, S_IFIFO, …
    mode_t permissions = 0;  // the permission bits, setuid/setgid/sticky included
    dev_t device = 0;        // a device node's number
    std::string bytes;       // a file's content, or the text of a link
    timespec modified{};
};

// A folder gives kNotRegularFileText: only what a folder holds is copied.
Result<EntrySnapshot> snapshot_entry(const std::filesystem::path& path);

// Of the same kind with the same bytes (or link text, or device number).
bool same_content(const EntrySnapshot& a, const EntrySnapshot& b);

// Makes the entry at `path`, which must be a name nothing has yet, with the
// snapshot's permissions and time of last change. Answers false, touching
// nothing, when the name is taken (a link counts, even one pointing nowhere).
Result<bool> make_entry(const std::filesystem::path& path, const EntrySnapshot& snapshot);

}  // namespace slantfors
