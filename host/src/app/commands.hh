#pragma once
// The command table: the only host operations the page can reach. Arguments are
// checked against each command's row before it runs, so nothing the page sends
// in the wrong shape touches a file.

#include <nlohmann/json.hpp>
#include <string_view>

#include "app/command_outcome.hh"

namespace slantfors {

// Runs the named command with its argument object. An unknown name or a missing
// or mistyped argument fails without running anything.
CommandOutcome run_command(std::string_view name, const nlohmann::json& args);

bool is_known_command(std::string_view name);

// Whether the page must hear of year files after this answer: a save refused
// because its year file changed since the page saw it has put that file among
// the news (take_year_arrivals), and the page reads it again from there.
bool tells_year_news(std::string_view command, const CommandOutcome& outcome);

}  // namespace slantfors
