#pragma once
// Moving a folder entry itself to another folder, whatever it is: a link stays
// a link pointing where it did, a FIFO stays a FIFO, and nothing is ever read
// through a link or out of a device on the way.

#include <filesystem>

#include "app/result.hh"

namespace slantfors {

// Moves the entry at `from` (never what it points to) to `to`, unless something
// already has the name `to`: then answers false and touches nothing. A rename
// where it can be one; across drives the entry is made again at `to` (a
// regular file copied whole, a link with the same target, a FIFO, socket or
// device node of the same kind) and only then removed at `from`. A failure
// leaves `from` as it was and nothing at `to`.
Result<bool> move_entry_without_replacing(const std::filesystem::path& from,
                                          const std::filesystem::path& to);

}  // namespace slantfors
