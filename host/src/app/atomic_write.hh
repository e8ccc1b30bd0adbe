#pragma once
// Replacing a file so that it lands whole or not at all: the new content goes into a
// hidden temporary file beside the old one, is flushed to the disk and then renamed
// over it. A crash or a full disk mid-write leaves the previous file as it was.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/result.hh"

namespace slantfors {

// Writes `contents` to `path`, creating the file or replacing it whole. A link at
// `path` keeps pointing where it did: the file at the end of the link chain is
// replaced. The new file keeps the old file's permission bits, or takes
// `permissions` when given; a new file gets what a plain create would give it.
// Fails with the error text a plain write would give, leaving no temporary file.
Status write_file_atomically(const std::filesystem::path& path, std::string_view contents,
                             std::optional<mode_t> permissions = std::nullopt);

}  // namespace slantfors
