#include "app/settings_moved_along.hh"

#include <array>
#include <nlohmann/json.hpp>

#include "app/settings_record.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr std::array<std::string_view, 2> kFolderMembers{"year_path", "backup_path"};

// Judged by the text of the paths alone: a folder reached by another name
// (through a link) is left as it is named.
std::optional<fs::path> moved_along(const std::string& path, const fs::path& from,
                                    const fs::path& to) {
    const fs::path named = fs::path(path).lexically_normal();
    if (!named.is_absolute()) return std::nullopt;
    const fs::path inside = named.lexically_relative(from.lexically_normal());
    if (inside.empty() || *inside.begin() == "..") return std::nullopt;
    if (inside == ".") return to;
    return to / inside;
}

}  // namespace

std::optional<std::string> settings_moved_along(std::string_view settings_text,
                                                const fs::path& from, const fs::path& to) {
    using nlohmann::ordered_json;
    // A text that is no record (a member given twice, say) is the page's to
    // judge as it stands.
    if (!read_settings_record(settings_text)) return std::nullopt;
    ordered_json document = ordered_json::parse(settings_text, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    bool changed = false;
    for (const std::string_view member : kFolderMembers) {
        const auto held = document.find(std::string(member));
        if (held == document.end() || !held->is_string()) continue;
        if (const auto moved = moved_along(held->get<std::string>(), from, to)) {
            *held = moved->string();
            changed = true;
        }
    }
    if (!changed) return std::nullopt;
    return document.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace slantfors
