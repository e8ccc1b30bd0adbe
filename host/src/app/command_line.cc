#include "app/command_line.hh"

#include <string_view>

#include "app/app_identity.hh"

namespace slantfors {

Result<StartRequest> parse_command_line(std::span<const char* const> args) {
    StartRequest request;
    bool options_ended = false;
    for (const char* arg : args) {
        const std::string_view text(arg);
        if (!options_ended && (text == "--help" || text == "-h")) {
            request.action = StartAction::show_help;
            return Result<StartRequest>::success(request);
        }
        if (!options_ended && text == "--version") {
            request.action = StartAction::show_version;
            return Result<StartRequest>::success(request);
        }
        if (!options_ended && text == "--automation") {
            // WebKitWebDriver puts it first on its own and the session's arguments
            // may repeat it.
            request.automation = true;
            continue;
        }
        if (!options_ended && text == "--") {
            options_ended = true;
            continue;
        }
        // The app opens no files given to it: everything it keeps lives in its data folder.
        const bool looks_like_option = !options_ended && text.size() > 1 && text[0] == '-';
        return Result<StartRequest>::failure(
            std::string(looks_like_option ? "unrecognized option '" : "unexpected argument '") +
            std::string(text) + "'");
    }
    return Result<StartRequest>::success(request);
}

std::string usage_text() {
    return std::string("Usage: ") + kExecutableName +
           " [OPTION]...\n"
           "Keep a household budget by hand, one calendar year at a time: twelve month\n"
           "sheets whose columns are your own categories, a savings sheet and a year\n"
           "overview. Each year is one file, mirrored into a backup folder of your choice.\n"
           "\n"
           "Starting it while it is already running brings the open window forward.\n"
           "\n"
           "Options:\n"
           "  -h, --help        display this help and exit\n"
           "      --version     output version information and exit\n"
           "      --automation  let a WebDriver session (WebKitWebDriver) drive the window\n"
           "\n"
           "Exit status:\n"
           "  0  quit normally, or handed over to the window already open\n"
           "  1  could not start: no display, or another Slantfors uses the data folder\n"
           "  2  the command line was not understood\n"
           "\n"
           "Report bugs to <dev@slantfors.se>.\n";
}

std::string version_text() { return std::string(kProductName) + " " + kVersion + "\n"; }

}  // namespace slantfors
