#include "app/mirror.hh"

#include "app/atomic_write.hh"
#include "app/history.hh"
#include "app/paths.hh"

namespace slantfors {
namespace {

BackupReport failed(std::string reason) {
    return {BackupReport::Outcome::failed, std::move(reason)};
}

}  // namespace

BackupReport mirror_into_backup(const BackupLocation& location, std::string_view file_name,
                                std::string_view contents) {
    switch (location.kind) {
        case BackupLocation::Kind::off:
            return {BackupReport::Outcome::off, {}};
        case BackupLocation::Kind::unreadable:
            return failed(std::string(kSettingsUnreadableText));
        case BackupLocation::Kind::named:
            break;
    }
    const auto folder = open_backup_folder(location.backup_path);
    if (!folder.ok()) return failed(folder.error());
    const auto written = write_file_atomically(folder.value() / std::string(file_name), contents);
    if (!written.ok()) return failed(written.error());
    return {BackupReport::Outcome::written, {}};
}

BackupReport mirror_year_into_backup(const BackupLocation& location, std::uint32_t year,
                                     std::string_view contents) {
    BackupReport report = mirror_into_backup(location, year_file_name(year), contents);
    if (report.outcome != BackupReport::Outcome::written) return report;
    const auto folder = open_backup_folder(location.backup_path);
    if (!folder.ok()) return failed(folder.error());
    if (auto recorded = record_history(folder.value(), year, contents, unix_now());
        !recorded.ok()) {
        return failed("historiken kunde inte skrivas: " + recorded.error());
    }
    return report;
}

}  // namespace slantfors
