#pragma once
// The commands for a year folder kept in step with other computers: what arrived
// there, conflict copies and the merges that settle them, the revisions a merge
// starts from, and moving the year folder. Each runs with arguments already
// checked against its row of the command table.

#include "app/command_arguments.hh"
#include "app/command_outcome.hh"

namespace slantfors {

CommandOutcome run_take_year_arrivals(const CheckedArguments& args);
CommandOutcome run_read_year_arrival(const CheckedArguments& args);
CommandOutcome run_find_year_elsewhere(const CheckedArguments& args);
CommandOutcome run_list_conflict_copies(const CheckedArguments& args);
CommandOutcome run_settle_conflict_copy(const CheckedArguments& args);
CommandOutcome run_keep_year_version(const CheckedArguments& args);
CommandOutcome run_keep_revision(const CheckedArguments& args);
CommandOutcome run_load_revision(const CheckedArguments& args);
CommandOutcome run_list_revisions(const CheckedArguments& args);
CommandOutcome run_prune_revisions(const CheckedArguments& args);
CommandOutcome run_move_year_folder(const CheckedArguments& args);
CommandOutcome run_year_folder_status(const CheckedArguments& args);

}  // namespace slantfors
