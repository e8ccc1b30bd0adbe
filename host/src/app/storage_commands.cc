#include "app/storage_commands.hh"

#include <chrono>
#include <string>

#include "app/backup_location.hh"
#include "app/backup_status.hh"
#include "app/computer_id.hh"
#include "app/computer_name.hh"
#include "app/history.hh"
#include "app/kept_copies.hh"
#include "app/mirror.hh"
#include "app/paths.hh"
#include "app/pending_change.hh"
#include "app/restore.hh"
#include "app/set_aside.hh"
#include "app/storage.hh"
#include "app/year_entry_guard.hh"
#include "app/year_folder.hh"
#include "app/year_versions.hh"

namespace slantfors {
namespace {

using nlohmann::json;

CommandOutcome outcome_of(const Result<BackupReport>& saved) {
    if (!saved.ok()) return refused(saved.error());
    const BackupReport& report = saved.value();
    switch (report.outcome) {
        case BackupReport::Outcome::written:
            return answered({{"backup", "written"}});
        case BackupReport::Outcome::off:
            return answered({{"backup", "off"}});
        case BackupReport::Outcome::failed:
            break;
    }
    json answer{{"backup", "failed"}, {"reason", report.reason}};
    if (report.recreate) answer["recreate"] = true;
    return answered(std::move(answer));
}

CommandOutcome outcome_of(const SetAside& set_aside) {
    if (!set_aside.ok()) return refused(set_aside.error());
    return answered({{"setAside", optional_json(set_aside.value())}});
}

}  // namespace

CommandOutcome run_load_data(const CheckedArguments& args) {
    return outcome_of(load_data(args.year()));
}

CommandOutcome run_save_data(const CheckedArguments& args) {
    const std::uint32_t year = args.year();
    // True when the user chose to write the year back over whatever is there now.
    const IfChanged if_changed =
        args.flag("replaceChanged") ? IfChanged::replace : IfChanged::refuse;
    auto saved = outcome_of(save_data(year, args.text("data"), if_changed));
    // What stood in the year file's place, moved out of the year folder first.
    if (const auto moved = take_moved_aside(year); moved && saved.ok) {
        saved.value["setAside"] = {{"name", moved->name}, {"movedTo", moved->moved_to.string()}};
    }
    return saved;
}

CommandOutcome run_load_settings(const CheckedArguments&) { return outcome_of(load_settings()); }

CommandOutcome run_save_settings(const CheckedArguments& args) {
    return outcome_of(save_settings(args.text("settings")));
}

CommandOutcome run_restore_from_backup(const CheckedArguments& args) {
    return outcome_of(restore_from_backup(args.text("backupPath")));
}

// The backup copy is kept before the next save's mirror can overwrite it. A copy
// that could not be kept must not stop the set-aside, which guards the data file.
CommandOutcome run_set_aside_year_file(const CheckedArguments& args) {
    const std::uint32_t year = args.year();
    // A year folder that is not there holds nothing to set aside, and its
    // backup copy is then no last good version to keep.
    if (const auto folder = year_dir(); !folder.ok()) return refused(folder.error());
    const auto now = std::chrono::system_clock::now();
    const auto kept = keep_backup_copy(year, now);
    const auto set_aside = set_aside_year_file(year, now);
    if (!set_aside.ok()) return refused(set_aside.error());
    return answered({{"setAside", optional_json(set_aside.value())},
                     {"backupKept", kept.ok() ? optional_json(kept.value()) : json()}});
}

CommandOutcome run_load_backup_copy(const CheckedArguments& args) {
    return outcome_of(load_backup_copy(args.year()));
}

CommandOutcome run_set_aside_settings_file(const CheckedArguments&) {
    return outcome_of(set_aside_settings_file());
}

CommandOutcome run_backup_status(const CheckedArguments&) {
    const BackupStatus status = backup_status();
    return answered({{"folder", optional_json(status.folder)},
                     {"problem", optional_json(status.problem)},
                     {"recreate", status.recreate},
                     {"lastBackup", optional_json(status.last_backup)},
                     {"lastSave", optional_json(status.last_save)},
                     {"copies", status.history.copies},
                     {"bytes", status.history.bytes},
                     {"shared", status.shared}});
}

CommandOutcome run_computer_name(const CheckedArguments&) {
    return answered({{"name", computer_name()}, {"id", settle_computer_id()}});
}

// Asked for by the user only: a backup folder made again on its own could land
// on the internal disk in place of an unplugged drive. The settings copy goes
// along, so the answer says a copy landed.
CommandOutcome run_recreate_backup_folder(const CheckedArguments&) {
    const auto made = recreate_backup_folder();
    if (!made.ok()) return refused(made.error());
    const auto settings = load_settings();
    if (!settings.ok()) return refused(settings.error());
    return outcome_of(Result<BackupReport>::success(
        mirror_into_backup(backup_location_on_disk(), kSettingsFileName, settings.value())));
}

CommandOutcome run_list_year_versions(const CheckedArguments& args) {
    const auto versions = list_year_versions(args.year());
    if (!versions.ok()) return refused(versions.error());
    const UnixSeconds now = unix_now();
    json list = json::array();
    for (const HistoryCopy& copy : versions.value()) {
        json entry{{"name", copy.name}, {"time", copy.time}, {"size", copy.size}};
        if (copy.kept) entry["kept"] = true;
        if (!copy.computer.empty()) entry["computer"] = copy.computer;
        if (is_far_ahead(copy.time, now)) entry["future"] = true;
        list.push_back(std::move(entry));
    }
    return answered(std::move(list));
}

CommandOutcome run_load_year_version(const CheckedArguments& args) {
    return outcome_of(load_year_version(args.year(), args.text("name")));
}

CommandOutcome run_restore_year_version(const CheckedArguments& args) {
    const auto restored = restore_year_version(args.year(), args.text("name"));
    if (!restored.ok()) return refused(restored.error());
    return answered({{"kept", optional_json(restored.value())}});
}

CommandOutcome run_settle_kept_copies(const CheckedArguments& args) {
    const auto moved = settle_kept_copies(args.year());
    if (!moved.ok()) return refused(moved.error());
    return answered({{"moved", moved.value()}});
}

// The page's change not yet saved, kept in memory until its save lands, so that a
// page loaded again after its process ended can offer it back.
CommandOutcome run_hold_pending_change(const CheckedArguments& args) {
    pending_change_slot().hold(args.year(), std::string(args.text("data")));
    return answered(nullptr);
}

CommandOutcome run_drop_pending_change(const CheckedArguments& args) {
    pending_change_slot().drop(args.year());
    return answered(nullptr);
}

CommandOutcome run_take_pending_change(const CheckedArguments&) {
    const auto held = pending_change_slot().take();
    if (!held) return answered(nullptr);
    return answered({{"year", held->year}, {"data", held->data}});
}

}  // namespace slantfors
