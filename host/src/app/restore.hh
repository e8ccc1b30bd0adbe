#pragma once
// Bringing year files back from a backup, for example on a new computer.

#include <cstdint>
#include <string_view>

#include "app/restore_journal.hh"
#include "app/result.hh"

namespace slantfors {

inline constexpr std::string_view kBackupNotFoundText = "Backup-mapp hittades inte";

// A name of the shape "slantfors-….json": every year file, and any hand-made copy
// of that shape, but never a sync engine's conflict copy. Judged by the name alone.
bool is_restorable_name(std::string_view name);

// A copy a sync engine made of a file two computers changed at once. Restored
// under its own name it would sit beside the year file as a year of its own
// shape; which of the two holds what the user wants is the user's choice.
bool is_conflict_copy_name(std::string_view name);

// Copies every restorable entry of "<backup_path>/Slantfors Backup" into the year
// folder under its own name and answers how many were copied. All or nothing: the
// first failure is the answer, and no year file of the data folder has changed;
// a crash half-way is ended at the next start (finish_interrupted_restore).
// The settings file, local-only years and the backup's history are left alone.
Result<std::uint32_t> restore_from_backup(std::string_view backup_path,
                                          const AfterRename& after_rename = {});

}  // namespace slantfors
