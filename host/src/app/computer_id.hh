#pragma once
// This computer's own id. Two computers sharing a year folder may well carry
// the same name (both "vm", or a name the user gave both), and the year's
// revisions must still tell their saves apart. The id is made once, from the
// system's random source, and kept in a file of its own beside the settings:
// the settings record is mirrored into the backup folder and may be restored
// on another computer, which must not take this one's id along with it.

#include <filesystem>
#include <string>
#include <string_view>

namespace slantfors {

// The settings member where an earlier build kept the id; read once, so that
// a computer keeps the id its revisions already carry.
inline constexpr std::string_view kComputerIdMember = "computer_id";
inline constexpr std::string_view kComputerIdFileName = "computer-id";

// Sixteen lowercase hexadecimal digits, as new_computer_id makes them.
bool is_computer_id(std::string_view text);

// Sixty-four random bits from the system's random source.
std::string new_computer_id();

// Where the id is kept: "computer-id" in the settings folder.
std::filesystem::path computer_id_file();

// The id the id file holds; else the one an earlier build kept in the
// settings record; else the one this run has already made, or a new one.
// Whatever it answers is written to the id file when that lacks it (best
// effort: a run that cannot write keeps its id in memory). Called at start,
// and whenever the id is asked for.
std::string settle_computer_id();

}  // namespace slantfors
