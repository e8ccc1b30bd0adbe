#pragma once
// After a command answered that a write failed: which folder refused it, and how
// to tell that it may take the write now.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "app/commands.hh"

namespace slantfors {

struct StorageRecovery {
    std::filesystem::path folder;    // watched for changes
    std::function<bool()> may_work;  // asked once a second
};

// Nothing when the answer tells of no failed write: another command, or a save
// whose file and backup copy both landed (or no backup is wanted).
std::optional<StorageRecovery> storage_recovery_after(std::string_view command,
                                                      const CommandOutcome& outcome);

}  // namespace slantfors
