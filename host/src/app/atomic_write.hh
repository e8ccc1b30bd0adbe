#pragma once
// Replacing a file so that it lands whole or not at all: the new content goes into a
// hidden temporary file beside the old one, is flushed to the disk and then renamed
// over it. A crash or a full disk mid-write leaves the previous file as it was.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/result.hh"

namespace slantfors {

// A temporary file is named ".<file name>.tmp-<six of a-z 0-9>": hidden, and never
// of a restorable shape. One left behind means a write was cut off mid-way.
inline constexpr std::string_view kTemporaryNameMarker = ".tmp-";
inline constexpr std::size_t kTemporarySuffixLength = 6;

// Writes `contents` to `path`, creating the file or replacing it whole. A link at
// `path` keeps pointing where it did: the file at the end of the link chain is
// replaced. The new file keeps the old file's permission bits, or takes
// `permissions` when given; a new file gets what a plain create would give it.
// Fails with the error text a plain write would give, leaving no temporary file.
Status write_file_atomically(const std::filesystem::path& path, std::string_view contents,
                             std::optional<mode_t> permissions = std::nullopt);

// The same in two steps, for writing several files all or none: prepare_file
// writes and flushes the temporary file (failing as write_file_atomically would,
// leaving nothing behind); commit_prepared renames it over its target;
// discard_prepared removes it.
struct PreparedFile {
    std::filesystem::path temporary;
    std::filesystem::path target;
};
Result<PreparedFile> prepare_file(const std::filesystem::path& path, std::string_view contents,
                                  std::optional<mode_t> permissions = std::nullopt);
Status commit_prepared(const PreparedFile& prepared);
void discard_prepared(const PreparedFile& prepared);

// A temporary name beside `path` that nothing has yet, for a writer of its own
// (the print backend) to create and fill; commit_prepared then puts it in place.
PreparedFile unwritten_file_beside(const std::filesystem::path& path);

// Writes a file under a name nothing has yet, whole or not at all. Answers false,
// leaving everything as it was, when the name is taken (a link counts, even one
// pointing nowhere); a new file never goes through a link. `permissions` as above.
Result<bool> write_new_file_atomically(const std::filesystem::path& path, std::string_view contents,
                                       std::optional<mode_t> permissions = std::nullopt);

}  // namespace slantfors
