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
            std::string(looks_like_option ? "okänd flagga ”" : "oväntat argument ”") +
            std::string(text) + "”");
    }
    return Result<StartRequest>::success(request);
}

// Worded as the GNU tools are in Swedish: help2man, run in a Swedish locale, knows
// "Användning:", "Alternativ:" and "Rapportera fel" and makes the manual page's
// synopsis, options and bug sections from them.
std::string usage_text() {
    return std::string("Användning: ") + kExecutableName +
           " [FLAGGA]...\n"
           "Hushållets budget, inskriven för hand ett kalenderår i taget: tolv månadsblad\n"
           "med dina egna kategorier som kolumner, ett sparblad och en årsöversikt. Varje\n"
           "år är en egen fil, som vid varje ändring kopieras till en backupmapp du väljer.\n"
           "\n"
           "Startas Slantfors när det redan är igång tas det öppna fönstret fram.\n"
           "\n"
           "Alternativ:\n"
           "  -h, --help        visa denna hjälp och avsluta\n"
           "      --version     visa versionsinformation och avsluta\n"
           "      --automation  låt en WebDriver-session (WebKitWebDriver) styra fönstret\n"
           "\n"
           "Slutstatus:\n"
           "  0  avslutades som vanligt, eller lämnade över till det redan öppna fönstret\n"
           "  1  kunde inte starta: ingen skärm, eller en annan Slantfors har datamappen\n"
           "  2  kommandoraden gick inte att tolka\n"
           "\n"
           "Rapportera fel till <dev@slantfors.se>.\n";
}

std::string version_text() { return std::string(kProductName) + " " + kVersion + "\n"; }

}  // namespace slantfors
