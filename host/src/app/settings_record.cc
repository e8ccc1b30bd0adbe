#include "app/settings_record.hh"

#include <nlohmann/json.hpp>
#include <set>

#include "app/computer_id.hh"

namespace slantfors {
namespace {

using nlohmann::json;

// The default parse keeps the last of two equal member names; the callback sees
// every name as it is read, so a second "backup_path" cannot quietly win.
std::optional<json> parse_without_duplicate_members(std::string_view text) {
    std::set<std::string> seen;
    bool duplicate = false;
    auto watch_top_level_names = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
            if (!seen.insert(parsed.get<std::string>()).second) duplicate = true;
        }
        return true;
    };
    json document = json::parse(text, watch_top_level_names, /*allow_exceptions=*/false);
    if (document.is_discarded() || duplicate) return std::nullopt;
    return document;
}

// Absent or null leaves `into` empty; false when the member is of another kind.
bool read_optional_text(const json& document, const char* name, std::optional<std::string>& into) {
    const auto member = document.find(name);
    if (member == document.end() || member->is_null()) return true;
    if (!member->is_string()) return false;
    into = member->get<std::string>();
    return true;
}

}  // namespace

std::optional<SettingsRecord> read_settings_record(std::string_view text) {
    const auto document = parse_without_duplicate_members(text);
    if (!document || !document->is_object()) return std::nullopt;

    SettingsRecord record;
    const auto backup_path = document->find("backup_path");
    if (backup_path != document->end() && !backup_path->is_null()) {
        if (!backup_path->is_string()) return std::nullopt;
        record.backup_path = backup_path->get<std::string>();
    }
    const auto computer_name = document->find("computer_name");
    if (computer_name != document->end() && computer_name->is_string()) {
        record.computer_name = computer_name->get<std::string>();
    }
    if (!read_optional_text(*document, "year_path", record.year_path)) return std::nullopt;
    const auto zoom = document->find("zoom");
    if (zoom != document->end() && zoom->is_number()) record.zoom = zoom->get<double>();
    const auto id = document->find(kComputerIdMember);
    if (id != document->end() && id->is_string() && is_computer_id(id->get<std::string>())) {
        record.computer_id = id->get<std::string>();
    }
    return record;
}

}  // namespace slantfors
