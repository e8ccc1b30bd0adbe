#pragma once
// A backup folder shared by two computers, e.g. one folder that a sync engine keeps
// in step, or one USB stick moved between them. Each computer's mirror replaces the
// year's backup copy; the copy the other computer wrote there is kept in the
// history first, so that its last work is never lost to the spacing of the history.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/history.hh"
#include "app/result.hh"

namespace slantfors {

// The computer a year's text says wrote it (its `revision.computer`), in file-safe
// form; empty when the text names none.
std::string writer_named_in(std::string_view year_text);

// The year's backup copy as it stands before a save replaces it, read once for
// every reason to keep it.
struct BackupCopyInPlace {
    std::filesystem::path path;
    std::string bytes;
};

// Nothing when there is no copy or it is no plain file (a FIFO, a folder): no
// one's work to lose there, and the copy's own write says what is wrong.
Result<std::optional<BackupCopyInPlace>> backup_copy_in_place(
    const std::filesystem::path& backup_folder, std::uint32_t year);

// `copy` kept as a dated copy named for `writer`, dated when it was written
// (never later than `now`), unless the history holds its bytes already.
Status keep_copy_in_history(const std::filesystem::path& backup_folder, std::uint32_t year,
                            const BackupCopyInPlace& copy, std::string_view writer,
                            UnixSeconds now);

// Before the year's backup copy in `backup_folder` is replaced by `replacement`:
// when that copy was not the last this computer wrote there, keeps it as a dated
// copy named for its writer, dated when it was written (never later than `now`).
// Nothing is kept when the copy is missing, already holds `replacement`, or is
// byte for byte a dated copy the history has.
Status keep_others_backup_copy(const std::filesystem::path& backup_folder, std::uint32_t year,
                               std::string_view replacement, UnixSeconds now);
Status keep_others_backup_copy(const std::filesystem::path& backup_folder, std::uint32_t year,
                               const BackupCopyInPlace& copy, std::string_view replacement,
                               UnixSeconds now);

// Whether another computer has written into `backup_folder`: a dated copy named
// for a computer other than `this_computer` (file-safe), or a year's backup copy
// that differs from the one this computer last wrote there.
bool is_backup_folder_shared(const std::filesystem::path& backup_folder,
                             std::string_view this_computer);

}  // namespace slantfors
