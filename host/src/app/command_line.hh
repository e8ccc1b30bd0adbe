#pragma once
// What the command line asks for. It is read before the display is opened, so
// that --help and --version answer on a machine without one (help2man runs the
// freshly built binary that way to write the manual page).

#include <span>
#include <string>

#include "app/result.hh"

namespace slantfors {

// The exit status for a command line that was not understood.
inline constexpr int kUsageErrorStatus = 2;

enum class StartAction { run, show_help, show_version };

struct StartRequest {
    StartAction action = StartAction::run;
    // Lets a WebDriver session drive the window (the end-to-end tests start it so).
    bool automation = false;
};

// args: the arguments after the program name, read left to right: the first of
// --help and --version wins, as does the first argument that is not understood
// (the failure's text names it, e.g. "okänd flagga ”--x”").
Result<StartRequest> parse_command_line(std::span<const char* const> args);

// The text of --help, in Swedish like the window, ending in a newline.
std::string usage_text();

// "Slantfors <version>" and a newline.
std::string version_text();

}  // namespace slantfors
