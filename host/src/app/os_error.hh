#pragma once
// Error texts as the page sees them. A file error reads like the system's own
// description with its number, so a user or a bug report can look it up.

#include <string>
#include <string_view>

namespace slantfors {

// "Permission denied (os error 13)" for EACCES.
std::string os_error_text(int error_number);

// The text for the current errno, taken at once before anything else can change it.
std::string last_os_error_text();

// What an os_error_text says, in Swedish for the user, with the number for a
// bug report: "disken är full (fel 28)". A text of another shape gives a
// general one.
std::string swedish_os_error_text(std::string_view os_error);

// A file whose bytes are not UTF-8 text cannot be handed to the page as text.
inline constexpr std::string_view kInvalidUtf8Text = "stream did not contain valid UTF-8";

}  // namespace slantfors
