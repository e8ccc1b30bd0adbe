/*
 * Remembers which filesystem a backup folder was on, in one JSON record in the data folder.
 * drive_identity_of reads the device, filesystem id and type with stat and statfs. record_drive
 * writes only when its identity differs from what recorded_drive reads back. recorded_drive
 * answers only for the folder the record names, so choosing another folder leaves no history.
 */
#include "app/backup_drive.hh"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/paths.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using nlohmann::json;

fs::path record_file() { return data_dir() / std::string(kBackupDriveFileName); }

// f_fsid is an opaque struct; its bytes are copied into a 64-bit integer, and the static_assert
// stops the build if it is ever wider.
std::uint64_t fsid_of(const struct statfs& info) {
    std::uint64_t id = 0;
    static_assert(sizeof info.f_fsid <= sizeof id);
    std::memcpy(&id, &info.f_fsid, sizeof info.f_fsid);
    return id;
}

json to_json(std::string_view backup_path, const DriveIdentity& identity) {
    return {{"folder", backup_path},
            {"device", identity.device},
            {"fsid", identity.fsid},
            {"type", identity.type}};
}

std::optional<DriveIdentity> from_json(const json& record, std::string_view backup_path) {
    const auto folder = record.find("folder");
    // A missing or non-string folder, or a record made for another folder, gives nothing rather
    // than an identity.
    if (folder == record.end() || !folder->is_string() || *folder != backup_path) {
        return std::nullopt;
    }
    const auto device = record.find("device");
    const auto fsid = record.find("fsid");
    const auto type = record.find("type");
    // device and fsid must be unsigned JSON numbers and type any integer, the shapes to_json
    // stores; a hand-edited negative device is rejected here.
    if (device == record.end() || fsid == record.end() || type == record.end() ||
        !device->is_number_unsigned() || !fsid->is_number_unsigned() ||
        !type->is_number_integer()) {
        return std::nullopt;
    }
    return DriveIdentity{device->get<std::uint64_t>(), fsid->get<std::uint64_t>(),
                         type->get<std::int64_t>()};
}

}  // namespace

std::optional<DriveIdentity> drive_identity_of(const fs::path& folder) {
    struct stat file_info {};
    struct statfs fs_info {};
    if (::stat(folder.c_str(), &file_info) != 0 || ::statfs(folder.c_str(), &fs_info) != 0) {
        return std::nullopt;
    }
    return DriveIdentity{static_cast<std::uint64_t>(file_info.st_dev), fsid_of(fs_info),
                         static_cast<std::int64_t>(fs_info.f_type)};
}

bool is_same_drive(const DriveIdentity& was, const DriveIdentity& is) {
    // A matching device is enough. Otherwise both the kind and the id must match, and an fsid of 0
    // never matches, since it means the filesystem gave no id.
    if (was.device == is.device) return true;
    return was.fsid != 0 && was.fsid == is.fsid && was.type == is.type;
}

std::optional<DriveIdentity> recorded_drive(std::string_view backup_path) {
    const fs::path file = record_file();
    if (!exists_following_links(file)) return std::nullopt;
    const auto text = read_text_file(file);
    if (!text.ok()) return std::nullopt;
    // Parses without exceptions; malformed text yields a discarded value, which is not an object
    // and so reads as no record.
    const json record = json::parse(text.value(), nullptr, false);
    if (!record.is_object()) return std::nullopt;
    return from_json(record, backup_path);
}

void record_drive(std::string_view backup_path, const DriveIdentity& identity) {
    // An unchanged identity skips the write; a failed write is ignored.
    if (recorded_drive(backup_path) == identity) return;
    write_file_atomically(record_file(), to_json(backup_path, identity).dump());
}

}  // namespace slantfors
