#pragma once
// This computer's own id. Two computers sharing a year folder may well carry
// the same name (both "vm", or a name the user gave both), and the year's
// revisions must still tell their saves apart. The id is made once, from the
// system's random source, and kept in the local settings record as
// `computer_id`: the record is this computer's and never synced.

#include <optional>
#include <string>
#include <string_view>

namespace slantfors {

inline constexpr std::string_view kComputerIdMember = "computer_id";

// Sixteen lowercase hexadecimal digits, as new_computer_id makes them.
bool is_computer_id(std::string_view text);

// Sixty-four random bits from the system's random source.
std::string new_computer_id();

// The id the settings file holds. When it holds none, the id this run has
// already made, or a new one, which is added to the settings file without
// losing any other member; with no settings file yet (or one that cannot be
// read), the id waits in memory for the page's first save of the settings.
// Called at start, and whenever the id is asked for.
std::string settle_computer_id();

// The settings text the page saves, with this computer's id added when it
// lacks one (the page writes the record whole, from what it read). Unchanged
// when no id is known yet.
std::string with_this_computers_id(std::string_view settings_text);

// `settings_text` with `computer_id` set to `id`: added after the last member,
// leaving every byte of the text as it was, or put in place of a member that
// holds no id. Nothing when the text is not a JSON object, or already holds an
// id (which is never replaced).
std::optional<std::string> with_computer_id(std::string_view settings_text, std::string_view id);

}  // namespace slantfors
