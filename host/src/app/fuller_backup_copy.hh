#pragma once
// A backup copy is not replaced by an emptier year without a trace. A year
// file emptied by a fault, or a blank year made on a computer that had not yet
// received the real one, would otherwise be mirrored over the last copy that
// held the entries, and the history, spaced ten minutes apart, may not hold
// them either.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "app/history.hh"
#include "app/result.hh"
#include "app/shared_backup.hh"

namespace slantfors {

// Before the year's backup copy in `backup_folder` is replaced by
// `replacement`: when the copy holds more entries (year_entries.hh), it is
// kept as a dated copy in the history, whatever the spacing, named for the
// computer its text names (else this one) and dated when it was written.
// Nothing is kept when there is no copy, or the history holds its bytes.
// A failure means the copy must not be replaced.
Status keep_fuller_backup_copy(const std::filesystem::path& backup_folder, std::uint32_t year,
                               std::string_view replacement, UnixSeconds now);
Status keep_fuller_backup_copy(const std::filesystem::path& backup_folder, std::uint32_t year,
                               const BackupCopyInPlace& copy, std::string_view replacement,
                               UnixSeconds now);

}  // namespace slantfors
