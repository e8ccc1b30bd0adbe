#include "app/last_mirrored.hh"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/paths.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using nlohmann::json;

fs::path record_file() { return data_dir() / std::string(kLastMirroredFileName); }

// {"<backup folder>": {"<year>": "<fingerprint>"}}; anything unreadable counts
// as no record at all.
json read_record() {
    const fs::path file = record_file();
    if (!exists_following_links(file)) return json::object();
    const auto text = read_text_file(file);
    if (!text.ok()) return json::object();
    json record = json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
    return record.is_object() ? record : json::object();
}

}  // namespace

std::string fingerprint_of(std::string_view bytes) {
    char* hash = g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string fingerprint = std::to_string(bytes.size()) + ":" + hash;
    g_free(hash);
    return fingerprint;
}

std::optional<std::string> last_mirrored(const fs::path& backup_folder, std::uint32_t year) {
    const json record = read_record();
    const auto folder = record.find(backup_folder.string());
    if (folder == record.end() || !folder->is_object()) return std::nullopt;
    const auto copy = folder->find(std::to_string(year));
    if (copy == folder->end() || !copy->is_string()) return std::nullopt;
    return copy->get<std::string>();
}

void note_mirrored(const fs::path& backup_folder, std::uint32_t year, std::string_view bytes) {
    json record = read_record();
    json& folder = record[backup_folder.string()];
    if (!folder.is_object()) folder = json::object();
    const std::string fingerprint = fingerprint_of(bytes);
    json& copy = folder[std::to_string(year)];
    if (copy == fingerprint) return;
    copy = fingerprint;
    // A folder name that is not UTF-8 is stored mangled, and so never found
    // again: its copies are then all kept, as for a folder without a record.
    write_file_atomically(record_file(),
                          record.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace slantfors
