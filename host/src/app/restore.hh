#pragma once
// Bringing year files back from a backup, for example on a new computer.

#include <cstdint>
#include <string_view>

#include "app/result.hh"

namespace slantfors {

inline constexpr std::string_view kBackupNotFoundText = "Backup-mapp hittades inte";

// A name of the shape "slantfors-….json": every year file, and any hand-made copy
// of that shape. Judged by the name alone.
bool is_restorable_name(std::string_view name);

// Copies every restorable entry of "<backup_path>/Slantfors Backup" into the data
// folder under its own name, in the order the folder lists them, and answers how
// many were copied. Stops at the first failure with its error text; the copies made
// before it stay. The settings file and local-only years are left alone.
Result<std::uint32_t> restore_from_backup(std::string_view backup_path);

}  // namespace slantfors
