#pragma once
// The commands over this computer's own files: the year and settings files, the
// backup folder and its history, and the change the page holds until it saves.
// Each runs with arguments already checked against its row of the command table.

#include "app/command_arguments.hh"
#include "app/command_outcome.hh"

namespace slantfors {

CommandOutcome run_load_data(const CheckedArguments& args);
CommandOutcome run_save_data(const CheckedArguments& args);
CommandOutcome run_load_settings(const CheckedArguments& args);
CommandOutcome run_save_settings(const CheckedArguments& args);
CommandOutcome run_restore_from_backup(const CheckedArguments& args);
CommandOutcome run_set_aside_year_file(const CheckedArguments& args);
CommandOutcome run_set_aside_settings_file(const CheckedArguments& args);
CommandOutcome run_load_backup_copy(const CheckedArguments& args);
CommandOutcome run_backup_status(const CheckedArguments& args);
CommandOutcome run_computer_name(const CheckedArguments& args);
CommandOutcome run_recreate_backup_folder(const CheckedArguments& args);
CommandOutcome run_list_year_versions(const CheckedArguments& args);
CommandOutcome run_load_year_version(const CheckedArguments& args);
CommandOutcome run_restore_year_version(const CheckedArguments& args);
CommandOutcome run_settle_kept_copies(const CheckedArguments& args);
CommandOutcome run_hold_pending_change(const CheckedArguments& args);
CommandOutcome run_drop_pending_change(const CheckedArguments& args);
CommandOutcome run_take_pending_change(const CheckedArguments& args);

}  // namespace slantfors
