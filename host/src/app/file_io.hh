#pragma once
// Reading files and making folders, with the system's error texts.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "app/result.hh"

namespace slantfors {

// True when the path's metadata can be read, following links: a link whose target
// is missing counts as nothing.
bool exists_following_links(const std::filesystem::path& path);

// A FIFO, a socket or a device where a file belongs: never read (a FIFO would
// wait for a writer for ever), and treated like a damaged file.
inline constexpr std::string_view kNotAFileText = "det är ingen vanlig fil";

// The whole file as UTF-8 text. A folder, a missing permission or bytes that are not
// UTF-8 give the matching error text; anything else that is not a file gives
// kNotAFileText.
// Links::refuse fails on a link at `path` itself, for files a link there must
// never stand for. `opened`, when given, gets the metadata of the file the
// text came from, taken from the open file before its first byte is read: a
// change made while it is read then shows as a change since.
enum class Links { follow, refuse };
Result<std::string> read_text_file(const std::filesystem::path& path, Links links = Links::follow,
                                   struct stat* opened = nullptr);

struct RegularFile {
    std::string bytes;
    mode_t permissions = 0;  // the permission bits, setuid/setgid/sticky included
};

// The bytes and permission bits of a regular file (links followed unless
// refused, as above), for copying. A folder gives kNotRegularFileText, a FIFO,
// socket or device kNotAFileText.
Result<RegularFile> read_regular_file(const std::filesystem::path& path,
                                      Links links = Links::follow);

inline constexpr std::string_view kNotRegularFileText =
    "the source path is neither a regular file nor a symlink to a regular file";

// Creates the folder and every missing folder above it. Callers that care find out
// at their next step, whose error text then says what went wrong.
void create_folders(const std::filesystem::path& folder);

}  // namespace slantfors
