/*
 * Each handler hands its checked arguments to the year-folder, conflict-copy, revision or
 * folder-move code, turns a failed Result into refused() with its text, and turns a success into
 * answered() with a JSON object. Handlers that touch the year folder first resolve year_dir(), so
 * a named folder that is missing refuses them with its "årsmappen" text before any file is opened.
 * Reading an arrival vets the entry, reads it without following links, and notes a plain year
 * file's text and identity for the later checks on that year.
 */
#include "app/year_sync_commands.hh"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/backup_location.hh"
#include "app/conflict_copies.hh"
#include "app/file_io.hh"
#include "app/history.hh"
#include "app/revision_store.hh"
#include "app/seen_year_files.hh"
#include "app/storage.hh"
#include "app/sync_names.hh"
#include "app/year_arrivals.hh"
#include "app/year_elsewhere.hh"
#include "app/year_entry_guard.hh"
#include "app/year_folder.hh"
#include "app/year_folder_move.hh"
#include "app/year_size.hh"

namespace slantfors {

using nlohmann::json;

CommandOutcome run_take_year_arrivals(const CheckedArguments&) {
    json arrivals = json::array();
    // Each arrival becomes one object; "reason" and "movedTo" are added only for a damaged
    // arrival, so for any other kind the page finds them absent.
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

// Only a year file's or a conflict copy's name is ever read (the table lets no
// other name through), and only from the year folder.
CommandOutcome run_read_year_arrival(const CheckedArguments& args) {
    const std::string_view name = args.text("name");
    // Kept for after the read: only a name that gives a year and is not a conflict copy has its
    // text and file identity noted below.
    const auto what = read_year_file_name(name);
    const auto folder = year_dir();
    if (!folder.ok()) return refused(folder.error());
    const std::filesystem::path path = folder.value() / name;
    // Looked at before it is read: a FIFO would hold the read, a link could
    // lead anywhere, and a file this large is never taken into memory.
    if (const auto entry = look_at_entry(path); entry.ok()) {
        if (entry.value().kind == EntryKind::other)
            return refused(std::string(kNotAPlainFileReason));
        if (entry.value().kind == EntryKind::regular &&
            static_cast<std::uintmax_t>(entry.value().info.st_size) > kLargestYearBytes) {
            return refused(std::string(kTooLargeReason));
        }
    }
    struct stat opened {};
    // Links are refused at the read as well, since the entry may have been swapped since the look
    // above; `opened` takes the details of the file actually read, whose identity is noted below.
    auto text = read_text_file(path, Links::refuse, &opened);
    if (!text.ok()) return refused(text.error());
    // Text that is not a whole year is refused, and nothing about it is noted.
    if (!is_whole_year_text(text.value())) return refused(std::string(kNotAYearText));
    // A conflict copy is handed to the page but never recorded as the year's own file.
    if (what && !what->conflict) {
        year_arrivals().note_known(what->year, text.value());
        seen_year_files().note(path, identity_of(opened));
    }
    return answered({{"data", std::move(text.value())}});
}

// For a year whose file is not there: what this computer still keeps of it.
CommandOutcome run_find_year_elsewhere(const CheckedArguments& args) {
    const auto found = find_year_elsewhere(args.year());
    // Nothing kept anywhere answers null rather than refusing.
    if (!found) return answered(nullptr);
    return answered({{"data", found->data}, {"from", found->from}, {"time", found->time}});
}

CommandOutcome run_list_conflict_copies(const CheckedArguments&) {
    const auto folder = year_dir();
    if (!folder.ok()) return refused(folder.error());
    json copies = json::array();
    for (const ConflictCopy& copy : list_conflict_copies(folder.value())) {
        copies.push_back({{"name", copy.name}, {"year", copy.year}});
    }
    return answered({{"copies", std::move(copies)}});
}

CommandOutcome run_settle_conflict_copy(const CheckedArguments& args) {
    const auto folder = year_dir();
    if (!folder.ok()) return refused(folder.error());
    const auto moved =
        settle_conflict_copy(folder.value(), args.text("name"), backup_location_on_disk());
    if (!moved.ok()) return refused(moved.error());
    // Gone already: the other computer settled it first.
    if (moved.value().empty()) return answered({{"movedTo", nullptr}});
    return answered({{"movedTo", moved.value().string()}});
}

CommandOutcome run_keep_year_version(const CheckedArguments& args) {
    const auto kept =
        keep_losing_year(args.year(), args.text("data"), backup_location_on_disk(), unix_now());
    if (!kept.ok()) return refused(kept.error());
    return answered({{"name", kept.value()}});
}

CommandOutcome run_keep_revision(const CheckedArguments& args) {
    const auto kept = keep_revision(args.year(), args.text("id"), args.text("data"));
    if (!kept.ok()) return refused(kept.error());
    return answered(nullptr);
}

CommandOutcome run_load_revision(const CheckedArguments& args) {
    const auto loaded = load_revision(args.year(), args.text("id"));
    if (!loaded.ok()) return refused(loaded.error());
    return answered({{"data", optional_json(loaded.value())}});
}

CommandOutcome run_list_revisions(const CheckedArguments& args) {
    const auto ids = list_revisions(args.year());
    if (!ids.ok()) return refused(ids.error());
    return answered({{"ids", ids.value()}});
}

CommandOutcome run_prune_revisions(const CheckedArguments& args) {
    const auto& keep = args.texts("keep");
    const auto removed = prune_revisions(args.year(), {keep.begin(), keep.end()});
    if (!removed.ok()) return refused(removed.error());
    return answered({{"removed", removed.value()}});
}

// Copies only: the page names the new folder in the settings once every copy
// is checked, so a failure anywhere switches nothing.
CommandOutcome run_move_year_folder(const CheckedArguments& args) {
    // Refused when the name holds a NUL, the target is missing, is not a folder or is the year
    // folder itself, or holds a year file with other bytes.
    const auto copied = copy_years_to_folder(args.text("to"));
    if (!copied.ok()) return refused(copied.error());
    // The years come ascending, those already in the target among them; "from" is the folder they
    // were copied out of.
    return answered({{"years", copied.value().years}, {"from", copied.value().from.string()}});
}

CommandOutcome run_year_folder_status(const CheckedArguments&) {
    // "problem" carries year_dir()'s failure when there is one.
    const YearFolderStatus status = year_folder_status();
    return answered({{"folder", status.folder},
                     {"named", status.named},
                     {"problem", optional_json(status.problem)}});
}

}  // namespace slantfors
