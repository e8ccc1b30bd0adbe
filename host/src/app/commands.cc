#include "app/commands.hh"

#include <array>
#include <exception>
#include <string>

#include "app/command_arguments.hh"
#include "app/data_folder_command.hh"
#include "app/seen_year_files.hh"
#include "app/storage_commands.hh"
#include "app/year_sync_commands.hh"

namespace slantfors {
namespace {

struct Command {
    std::string_view name;
    ArgumentList arguments;
    CommandOutcome (*run)(const CheckedArguments&);
};

using enum ArgumentType;

constexpr ArgumentRule kYear{"year", year};
constexpr ArgumentRule kYearText{"data", text, Need::required, kYearTextLimit};
// Set when the user chose to write the year back over whatever is there now.
constexpr ArgumentRule kReplaceChanged{"replaceChanged", flag, Need::optional};

// The five commands of the interface, ours for files it cannot read and for the
// backup copy that may still hold what they held, and those of a year folder
// kept in step with other computers.
constexpr std::array kCommands{
    Command{"load_data", {kYear}, run_load_data},
    Command{"save_data", {kYear, kYearText, kReplaceChanged}, run_save_data},
    Command{"load_settings", {}, run_load_settings},
    Command{"save_settings", {{"settings", text}}, run_save_settings},
    Command{"restore_from_backup", {{"backupPath", text}}, run_restore_from_backup},
    Command{"set_aside_year_file", {kYear}, run_set_aside_year_file},
    Command{"set_aside_settings_file", {}, run_set_aside_settings_file},
    Command{"load_backup_copy", {kYear}, run_load_backup_copy},
    Command{"backup_status", {}, run_backup_status},
    Command{"computer_name", {}, run_computer_name},
    Command{"recreate_backup_folder", {}, run_recreate_backup_folder},
    Command{"list_year_versions", {kYear}, run_list_year_versions},
    Command{"load_year_version", {kYear, {"name", version_name}}, run_load_year_version},
    Command{"restore_year_version", {kYear, {"name", version_name}}, run_restore_year_version},
    Command{"settle_kept_copies", {kYear}, run_settle_kept_copies},
    // The text is held in memory only, never written, so it has no limit of its own.
    Command{"hold_pending_change", {kYear, {"data", text}}, run_hold_pending_change},
    Command{"drop_pending_change", {kYear}, run_drop_pending_change},
    Command{"take_pending_change", {}, run_take_pending_change},
    Command{"take_year_arrivals", {}, run_take_year_arrivals},
    Command{"read_year_arrival", {{"name", year_file_name}}, run_read_year_arrival},
    Command{"find_year_elsewhere", {kYear}, run_find_year_elsewhere},
    Command{"list_conflict_copies", {}, run_list_conflict_copies},
    Command{"settle_conflict_copy", {{"name", conflict_copy_name}}, run_settle_conflict_copy},
    Command{"keep_year_version", {kYear, kYearText}, run_keep_year_version},
    Command{"keep_revision", {kYear, {"id", revision_id}, kYearText}, run_keep_revision},
    Command{"load_revision", {kYear, {"id", revision_id}}, run_load_revision},
    Command{"list_revisions", {kYear}, run_list_revisions},
    Command{"prune_revisions", {kYear, {"keep", texts}}, run_prune_revisions},
    Command{"year_folder_status", {}, run_year_folder_status},
    Command{"move_year_folder", {{"to", text}}, run_move_year_folder},
    Command{"open_data_folder", {}, run_open_data_folder},
};

const Command* find_command(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

}  // namespace

bool is_known_command(std::string_view name) { return find_command(name) != nullptr; }

bool tells_year_news(std::string_view command, const CommandOutcome& outcome) {
    return command == "save_data" && !outcome.ok && outcome.error == kYearChangedText;
}

CommandOutcome run_command(std::string_view name, const nlohmann::json& args) {
    const Command* command = find_command(name);
    if (command == nullptr) return refused("okänt kommando `" + std::string(name) + "`");
    try {
        const auto checked = check_arguments(name, command->arguments.rules(), args);
        if (!checked.ok()) return refused(checked.error());
        return command->run(checked.value());
    } catch (const std::exception& error) {
        // Nothing may cross the bridge as an exception; the page gets a text.
        return refused("kommandot `" + std::string(name) + "` misslyckades: " + error.what());
    }
}

}  // namespace slantfors
