#include "app/commands.hh"

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/backup_location.hh"
#include "app/backup_status.hh"
#include "app/computer_id.hh"
#include "app/computer_name.hh"
#include "app/conflict_copies.hh"
#include "app/file_io.hh"
#include "app/kept_copies.hh"
#include "app/mirror.hh"
#include "app/paths.hh"
#include "app/pending_change.hh"
#include "app/restore.hh"
#include "app/revision_store.hh"
#include "app/seen_year_files.hh"
#include "app/set_aside.hh"
#include "app/storage.hh"
#include "app/sync_names.hh"
#include "app/year_arrivals.hh"
#include "app/year_elsewhere.hh"
#include "app/year_entry_guard.hh"
#include "app/year_folder.hh"
#include "app/year_folder_move.hh"
#include "app/year_size.hh"
#include "app/year_versions.hh"

namespace slantfors {
namespace {

using nlohmann::json;

constexpr std::int64_t kLargestYear = std::numeric_limits<std::uint32_t>::max();

// Signed or unsigned storage depends on how the value was made (parsed text gives
// unsigned, a C++ int gives signed); only the number matters.
std::optional<std::uint32_t> as_year(const json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(kLargestYear))
            return static_cast<std::uint32_t>(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= 0 && number <= kLargestYear) return static_cast<std::uint32_t>(number);
    }
    return std::nullopt;
}

class Arguments {
  public:
    Arguments(std::string_view command, const json& args) : m_command(command), m_args(args) {}

    Result<std::uint32_t> year() const {
        static constexpr std::string_view kName = "year";
        const json* value = find(kName);
        if (value == nullptr) return Result<std::uint32_t>::failure(missing(kName));
        // A float is refused even when whole (2025.0): the page sends years as integers.
        const auto year = as_year(*value);
        if (!year) {
            return Result<std::uint32_t>::failure(
                invalid(kName, "expected an integer from 0 to 4294967295"));
        }
        return Result<std::uint32_t>::success(*year);
    }

    Result<std::string> text(std::string_view name) const {
        const json* value = find(name);
        if (value == nullptr) return Result<std::string>::failure(missing(name));
        if (!value->is_string())
            return Result<std::string>::failure(invalid(name, "expected text"));
        return Result<std::string>::success(value->get<std::string>());
    }

    // An optional true or false; absent is false.
    Result<bool> flag(std::string_view name) const {
        const json* value = find(name);
        if (value == nullptr) return Result<bool>::success(false);
        if (!value->is_boolean()) {
            return Result<bool>::failure(invalid(name, "expected true or false"));
        }
        return Result<bool>::success(value->get<bool>());
    }

    Result<std::vector<std::string>> texts(std::string_view name) const {
        using Texts = Result<std::vector<std::string>>;
        const json* value = find(name);
        if (value == nullptr) return Texts::failure(missing(name));
        if (!value->is_array()) return Texts::failure(invalid(name, "expected a list of texts"));
        std::vector<std::string> texts;
        for (const json& item : *value) {
            if (!item.is_string()) return Texts::failure(invalid(name, "expected a list of texts"));
            texts.push_back(item.get<std::string>());
        }
        return Texts::success(std::move(texts));
    }

  private:
    const json* find(std::string_view name) const {
        if (!m_args.is_object()) return nullptr;
        const auto found = m_args.find(name);
        return found == m_args.end() ? nullptr : &*found;
    }
    std::string missing(std::string_view name) const {
        return "missing argument `" + std::string(name) + "` for command `" +
               std::string(m_command) + "`";
    }
    std::string invalid(std::string_view name, std::string_view expected) const {
        return "invalid argument `" + std::string(name) + "` for command `" +
               std::string(m_command) + "`: " + std::string(expected);
    }

    std::string_view m_command;
    const json& m_args;
};

CommandOutcome refused(std::string error) {
    return CommandOutcome{false, nullptr, std::move(error)};
}
CommandOutcome answered(json value) { return CommandOutcome{true, std::move(value), {}}; }

template <class T>
CommandOutcome outcome_of(const Result<T>& result) {
    if (!result.ok()) return refused(result.error());
    return answered(json(result.value()));
}

json optional_json(const auto& value) { return value ? json(*value) : json(); }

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

CommandOutcome run_load_data(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    return outcome_of(load_data(year.value()));
}

CommandOutcome run_save_data(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    const auto data = args.text("data");
    if (!data.ok()) return refused(data.error());
    if (data.value().size() > kLargestYearBytes) {
        return refused("Året är för stort för att sparas (över 32 MiB)");
    }
    // True when the user chose to write the year back over whatever is there now.
    const auto replace_changed = args.flag("replaceChanged");
    if (!replace_changed.ok()) return refused(replace_changed.error());
    const IfChanged if_changed = replace_changed.value() ? IfChanged::replace : IfChanged::refuse;
    auto saved = outcome_of(save_data(year.value(), data.value(), if_changed));
    // What stood in the year file's place, moved out of the year folder first.
    if (const auto moved = take_moved_aside(year.value()); moved && saved.ok) {
        saved.value["setAside"] = {{"name", moved->name}, {"movedTo", moved->moved_to.string()}};
    }
    return saved;
}

CommandOutcome run_load_settings(const Arguments&) { return outcome_of(load_settings()); }

CommandOutcome run_save_settings(const Arguments& args) {
    const auto settings = args.text("settings");
    if (!settings.ok()) return refused(settings.error());
    return outcome_of(save_settings(settings.value()));
}

CommandOutcome run_restore_from_backup(const Arguments& args) {
    const auto backup_path = args.text("backupPath");
    if (!backup_path.ok()) return refused(backup_path.error());
    return outcome_of(restore_from_backup(backup_path.value()));
}

// The backup copy is kept before the next save's mirror can overwrite it. A copy
// that could not be kept must not stop the set-aside, which guards the data file.
CommandOutcome run_set_aside_year_file(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    // A year folder that is not there holds nothing to set aside, and its
    // backup copy is then no last good version to keep.
    if (const auto folder = year_dir(); !folder.ok()) return refused(folder.error());
    const auto now = std::chrono::system_clock::now();
    const auto kept = keep_backup_copy(year.value(), now);
    const auto set_aside = set_aside_year_file(year.value(), now);
    if (!set_aside.ok()) return refused(set_aside.error());
    return answered({{"setAside", optional_json(set_aside.value())},
                     {"backupKept", kept.ok() ? optional_json(kept.value()) : json()}});
}

CommandOutcome run_load_backup_copy(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    return outcome_of(load_backup_copy(year.value()));
}

CommandOutcome run_set_aside_settings_file(const Arguments&) {
    return outcome_of(set_aside_settings_file());
}

CommandOutcome run_backup_status(const Arguments&) {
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

CommandOutcome run_computer_name(const Arguments&) {
    return answered({{"name", computer_name()}, {"id", settle_computer_id()}});
}

// Asked for by the user only: a backup folder made again on its own could land
// on the internal disk in place of an unplugged drive. The settings copy goes
// along, so the answer says a copy landed.
CommandOutcome run_recreate_backup_folder(const Arguments&) {
    const auto made = recreate_backup_folder();
    if (!made.ok()) return refused(made.error());
    const auto settings = load_settings();
    if (!settings.ok()) return refused(settings.error());
    return outcome_of(Result<BackupReport>::success(
        mirror_into_backup(backup_location_on_disk(), kSettingsFileName, settings.value())));
}

CommandOutcome run_list_year_versions(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    const auto versions = list_year_versions(year.value());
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

CommandOutcome run_load_year_version(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    const auto name = args.text("name");
    if (!name.ok()) return refused(name.error());
    return outcome_of(load_year_version(year.value(), name.value()));
}

CommandOutcome run_restore_year_version(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    const auto name = args.text("name");
    if (!name.ok()) return refused(name.error());
    const auto restored = restore_year_version(year.value(), name.value());
    if (!restored.ok()) return refused(restored.error());
    return answered({{"kept", optional_json(restored.value())}});
}

CommandOutcome run_settle_kept_copies(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    const auto moved = settle_kept_copies(year.value());
    if (!moved.ok()) return refused(moved.error());
    return answered({{"moved", moved.value()}});
}

// The page's change not yet saved, kept in memory until its save lands, so that a
// page loaded again after its process ended can offer it back.
CommandOutcome run_hold_pending_change(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    auto data = args.text("data");
    if (!data.ok()) return refused(data.error());
    pending_change_slot().hold(year.value(), std::move(data.value()));
    return answered(nullptr);
}

CommandOutcome run_drop_pending_change(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    pending_change_slot().drop(year.value());
    return answered(nullptr);
}

CommandOutcome run_take_pending_change(const Arguments&) {
    const auto held = pending_change_slot().take();
    if (!held) return answered(nullptr);
    return answered({{"year", held->year}, {"data", held->data}});
}

// ---- a year folder kept in step with other computers ----------------------

CommandOutcome run_take_year_arrivals(const Arguments&) {
    json arrivals = json::array();
    for (const YearArrival& arrival : year_arrivals().take()) {
        json entry{{"name", arrival.name},
                   {"year", arrival.year},
                   {"conflict", arrival.conflict},
                   {"kind", arrival_kind_name(arrival.kind)}};
        if (arrival.kind == YearArrival::Kind::damaged) {
            entry["reason"] = arrival.reason;
            entry["movedTo"] = arrival.moved_to;
        }
        arrivals.push_back(std::move(entry));
    }
    return answered({{"arrivals", std::move(arrivals)}});
}

// Only a year file's or a conflict copy's name is ever read, and only from the
// year folder.
CommandOutcome run_read_year_arrival(const Arguments& args) {
    const auto name = args.text("name");
    if (!name.ok()) return refused(name.error());
    const auto what = read_year_file_name(name.value());
    if (!what) return refused("ingen årsfil: " + name.value());
    const auto folder = year_dir();
    if (!folder.ok()) return refused(folder.error());
    // Looked at before it is read: a FIFO would hold the read, a link could
    // lead anywhere, and a file this large is never taken into memory.
    if (const auto entry = look_at_entry(folder.value() / name.value()); entry.ok()) {
        if (entry.value().kind == EntryKind::other)
            return refused(std::string(kNotAPlainFileReason));
        if (entry.value().kind == EntryKind::regular &&
            static_cast<std::uintmax_t>(entry.value().info.st_size) > kLargestYearBytes) {
            return refused(std::string(kTooLargeReason));
        }
    }
    struct stat opened {};
    auto text = read_text_file(folder.value() / name.value(), Links::refuse, &opened);
    if (!text.ok()) return refused(text.error());
    if (!is_whole_year_text(text.value())) return refused(std::string(kNotAYearText));
    if (!what->conflict) {
        year_arrivals().note_known(what->year, text.value());
        seen_year_files().note(folder.value() / name.value(), identity_of(opened));
    }
    return answered({{"data", std::move(text.value())}});
}

// For a year whose file is not there: what this computer still keeps of it.
CommandOutcome run_find_year_elsewhere(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    const auto found = find_year_elsewhere(year.value());
    if (!found) return answered(nullptr);
    return answered({{"data", found->data}, {"from", found->from}, {"time", found->time}});
}

CommandOutcome run_list_conflict_copies(const Arguments&) {
    const auto folder = year_dir();
    if (!folder.ok()) return refused(folder.error());
    json copies = json::array();
    for (const ConflictCopy& copy : list_conflict_copies(folder.value())) {
        copies.push_back({{"name", copy.name}, {"year", copy.year}});
    }
    return answered({{"copies", std::move(copies)}});
}

CommandOutcome run_settle_conflict_copy(const Arguments& args) {
    const auto name = args.text("name");
    if (!name.ok()) return refused(name.error());
    const auto folder = year_dir();
    if (!folder.ok()) return refused(folder.error());
    const auto moved =
        settle_conflict_copy(folder.value(), name.value(), backup_location_on_disk());
    if (!moved.ok()) return refused(moved.error());
    // Gone already: the other computer settled it first.
    if (moved.value().empty()) return answered({{"movedTo", nullptr}});
    return answered({{"movedTo", moved.value().string()}});
}

CommandOutcome run_keep_year_version(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    const auto data = args.text("data");
    if (!data.ok()) return refused(data.error());
    if (data.value().size() > kLargestYearBytes) return refused("year too large");
    const auto kept =
        keep_losing_year(year.value(), data.value(), backup_location_on_disk(), unix_now());
    if (!kept.ok()) return refused(kept.error());
    return answered({{"name", kept.value()}});
}

CommandOutcome run_keep_revision(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    const auto id = args.text("id");
    if (!id.ok()) return refused(id.error());
    const auto data = args.text("data");
    if (!data.ok()) return refused(data.error());
    if (data.value().size() > kLargestYearBytes) return refused("revision too large");
    const auto kept = keep_revision(year.value(), id.value(), data.value());
    if (!kept.ok()) return refused(kept.error());
    return answered(nullptr);
}

CommandOutcome run_load_revision(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    const auto id = args.text("id");
    if (!id.ok()) return refused(id.error());
    const auto loaded = load_revision(year.value(), id.value());
    if (!loaded.ok()) return refused(loaded.error());
    return answered({{"data", optional_json(loaded.value())}});
}

CommandOutcome run_list_revisions(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    const auto ids = list_revisions(year.value());
    if (!ids.ok()) return refused(ids.error());
    return answered({{"ids", ids.value()}});
}

CommandOutcome run_prune_revisions(const Arguments& args) {
    const auto year = args.year();
    if (!year.ok()) return refused(year.error());
    const auto keep = args.texts("keep");
    if (!keep.ok()) return refused(keep.error());
    const auto removed = prune_revisions(year.value(), {keep.value().begin(), keep.value().end()});
    if (!removed.ok()) return refused(removed.error());
    return answered({{"removed", removed.value()}});
}

// Copies only: the page names the new folder in the settings once every copy
// is checked, so a failure anywhere switches nothing.
CommandOutcome run_move_year_folder(const Arguments& args) {
    const auto to = args.text("to");
    if (!to.ok()) return refused(to.error());
    const auto copied = copy_years_to_folder(to.value());
    if (!copied.ok()) return refused(copied.error());
    return answered({{"years", copied.value().years}, {"from", copied.value().from.string()}});
}

CommandOutcome run_year_folder_status(const Arguments&) {
    const YearFolderStatus status = year_folder_status();
    return answered({{"folder", status.folder},
                     {"named", status.named},
                     {"problem", optional_json(status.problem)}});
}

struct Command {
    std::string_view name;
    CommandOutcome (*run)(const Arguments&);
};

// The five commands of the interface, and ours for files it cannot read and
// for the backup copy that may still hold what they held.
constexpr std::array kCommands{
    Command{"load_data", run_load_data},
    Command{"save_data", run_save_data},
    Command{"load_settings", run_load_settings},
    Command{"save_settings", run_save_settings},
    Command{"restore_from_backup", run_restore_from_backup},
    Command{"set_aside_year_file", run_set_aside_year_file},
    Command{"set_aside_settings_file", run_set_aside_settings_file},
    Command{"load_backup_copy", run_load_backup_copy},
    Command{"backup_status", run_backup_status},
    Command{"computer_name", run_computer_name},
    Command{"recreate_backup_folder", run_recreate_backup_folder},
    Command{"list_year_versions", run_list_year_versions},
    Command{"load_year_version", run_load_year_version},
    Command{"restore_year_version", run_restore_year_version},
    Command{"settle_kept_copies", run_settle_kept_copies},
    Command{"hold_pending_change", run_hold_pending_change},
    Command{"drop_pending_change", run_drop_pending_change},
    Command{"take_pending_change", run_take_pending_change},
    Command{"take_year_arrivals", run_take_year_arrivals},
    Command{"read_year_arrival", run_read_year_arrival},
    Command{"find_year_elsewhere", run_find_year_elsewhere},
    Command{"list_conflict_copies", run_list_conflict_copies},
    Command{"settle_conflict_copy", run_settle_conflict_copy},
    Command{"keep_year_version", run_keep_year_version},
    Command{"keep_revision", run_keep_revision},
    Command{"load_revision", run_load_revision},
    Command{"list_revisions", run_list_revisions},
    Command{"prune_revisions", run_prune_revisions},
    Command{"year_folder_status", run_year_folder_status},
    Command{"move_year_folder", run_move_year_folder},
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
    if (command == nullptr) return refused("unknown command `" + std::string(name) + "`");
    // No arguments at all is fine for a command that takes none; anything else
    // that is not an object cannot carry named arguments.
    if (!args.is_object() && !args.is_null()) {
        return refused("invalid arguments for command `" + std::string(name) +
                       "`: expected an object");
    }
    try {
        return command->run(Arguments(name, args));
    } catch (const std::exception& error) {
        // Nothing may cross the bridge as an exception; the page gets a text.
        return refused(std::string("command `") + std::string(name) + "` failed: " + error.what());
    }
}

}  // namespace slantfors
