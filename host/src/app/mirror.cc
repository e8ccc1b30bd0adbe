/*
 * Copies saved contents into the backup folder a BackupLocation names, and answers a BackupReport
 * instead of failing. Every public entry first calls open_destination, which turns an off or
 * unreadable location into its report and otherwise opens the folder. copy_into then writes the
 * file atomically and notes the write. Year files go through replace_year_copy, which has the copy
 * already in place kept in the history before overwriting it, and notes what was mirrored.
 * mirror_year_into_backup then adds this computer's dated history copy, while mirror_year_copy
 * stops after the replacement.
 */
#include "app/mirror.hh"

#include <optional>

#include "app/atomic_write.hh"
#include "app/computer_name.hh"
#include "app/fuller_backup_copy.hh"
#include "app/history.hh"
#include "app/last_mirrored.hh"
#include "app/paths.hh"
#include "app/shared_backup.hh"

namespace slantfors {
namespace {

BackupReport failed(std::string reason) {
    return {BackupReport::Outcome::failed, std::move(reason)};
}

// The backup folder of `location`, ready for a copy, or the report of why
// there is none.
struct Destination {
    // Empty exactly when `why` holds the report to hand back; when it is set, `why` is left
    // default and must not be read.
    std::optional<std::filesystem::path> folder;
    BackupReport why;
};

// An off location is reported as off with no reason, not as a failure, so a backup the user turned
// off is not shown as broken.
Destination open_destination(const BackupLocation& location) {
    switch (location.kind) {
        case BackupLocation::Kind::off:
            return {std::nullopt, {BackupReport::Outcome::off, {}}};
        case BackupLocation::Kind::unreadable:
            return {std::nullopt, failed(std::string(kSettingsUnreadableText))};
        case BackupLocation::Kind::named:
            break;
    }
    auto opened = open_backup_folder(location.backup_path);
    if (!opened.ok()) {
        BackupReport why = failed(opened.error());
        // Only an open that failed asks whether the drive is gone, so `recreate` is never set on a
        // report of another outcome.
        why.recreate = backup_drive_gone(location.backup_path);
        return {std::nullopt, std::move(why)};
    }
    // The default report here has outcome off, which callers never see because they test `folder`
    // first.
    return {std::move(opened.value()), {}};
}

BackupReport copy_into(const BackupLocation& location, const std::filesystem::path& folder,
                       std::string_view file_name, std::string_view contents) {
    const auto written = write_file_atomically(folder / std::string(file_name), contents);
    if (!written.ok()) return failed(written.error());
    // Noted only after the atomic write succeeded, so a failed write leaves the record of the last
    // good backup unchanged.
    note_backup_written(location.backup_path);
    return {BackupReport::Outcome::written, {}};
}

// The copy in place is what another computer sharing the folder last saved: the
// history keeps it, or it is not replaced at all.
BackupReport replace_year_copy(const BackupLocation& location, const std::filesystem::path& folder,
                               std::uint32_t year, std::string_view contents) {
    // A failure to look at the copy in place stops everything before the folder is touched, so an
    // unread copy is never overwritten.
    const auto in_place = backup_copy_in_place(folder, year);
    if (!in_place.ok()) {
        return failed("kopian med fler poster kunde inte sparas i historiken: " + in_place.error());
    }
    // An empty answer means there is nothing in place to keep, and the new copy is written
    // straight away.
    if (const auto& copy = in_place.value()) {
        // Kept first: a fuller copy another computer wrote is then in the
        // history already, and is not kept twice.
        if (auto kept = keep_fuller_backup_copy(folder, year, *copy, contents, unix_now());
            !kept.ok()) {
            return failed("kopian med fler poster kunde inte sparas i historiken: " + kept.error());
        }
        if (auto kept = keep_others_backup_copy(folder, year, *copy, contents, unix_now());
            !kept.ok()) {
            return failed("den andra datorns kopia kunde inte sparas i historiken: " +
                          kept.error());
        }
    }
    // Any failure in keeping above returns first, so the year file is replaced only after both
    // keeps succeeded.
    BackupReport report = copy_into(location, folder, year_file_name(year), contents);
    // Noted only for a written copy, so the next comparison starts from what the folder really
    // holds.
    if (report.outcome == BackupReport::Outcome::written) note_mirrored(folder, year, contents);
    return report;
}

}  // namespace

BackupReport mirror_into_backup(const BackupLocation& location, std::string_view file_name,
                                std::string_view contents) {
    const Destination destination = open_destination(location);
    // Both off and failed destinations return here; nothing is written for either.
    if (!destination.folder) return destination.why;
    return copy_into(location, *destination.folder, file_name, contents);
}

BackupReport mirror_year_into_backup(const BackupLocation& location, std::uint32_t year,
                                     std::string_view contents) {
    const Destination destination = open_destination(location);
    if (!destination.folder) return destination.why;
    BackupReport report = replace_year_copy(location, *destination.folder, year, contents);
    // History is recorded only over a written copy; an off or failed report is passed on as it is.
    if (report.outcome != BackupReport::Outcome::written) return report;
    // Made safe for a file name before it goes into the history copy's name.
    const std::string computer = file_safe_computer_name(computer_name());
    if (auto recorded = record_history(*destination.folder, year, contents, unix_now(), computer);
        !recorded.ok()) {
        // The year copy is already written at this point, yet the whole call reports failed so the
        // missing history does not go unseen.
        return failed("historiken kunde inte skrivas: " + recorded.error());
    }
    return report;
}

BackupReport mirror_year_copy(const BackupLocation& location, std::uint32_t year,
                              std::string_view contents) {
    const Destination destination = open_destination(location);
    if (!destination.folder) return destination.why;
    return replace_year_copy(location, *destination.folder, year, contents);
}

}  // namespace slantfors
