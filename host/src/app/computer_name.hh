#pragma once
// Which computer wrote a copy in the backup folder. Two computers may share one
// backup folder; their copies then carry the writer's name, so that neither
// hides the other's work and the user can tell them apart.

#include <cstddef>
#include <string>
#include <string_view>

namespace slantfors {

// A name longer than this in a file name would crowd out the date before it.
inline constexpr std::size_t kLongestFileSafeName = 32;

// The settings record's `computer_name` when it names one, else the system's
// host name. Read afresh from the settings file on disk.
std::string computer_name();

// The name as a part of a file name: ASCII letters, digits and '-' only (a
// letter with a mark loses the mark, anything else becomes '-'), at most
// kLongestFileSafeName of them, never empty.
std::string file_safe_computer_name(std::string_view name);

// Whether `part` could have come from file_safe_computer_name: what a copy's
// name is read by, so that no name from disk or page becomes another path.
bool is_file_safe_computer_name(std::string_view part);

}  // namespace slantfors
