#include "app/computer_id.hh"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/paths.hh"
#include "app/settings_record.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr std::size_t kIdDigits = 16;

// The id made by this run, for the settings file it belongs to: a data folder
// named anew (another HOME) is another computer's record.
struct MadeId {
    fs::path settings_file;
    std::string id;
};
std::optional<MadeId>& made_id() {
    static std::optional<MadeId> made;
    return made;
}

fs::path settings_file() { return data_dir() / std::string(kSettingsFileName); }

std::optional<std::string> settings_text_on_disk(const fs::path& file) {
    if (!exists_following_links(file)) return std::nullopt;
    auto text = read_text_file(file);
    if (!text.ok()) return std::nullopt;
    return std::move(text.value());
}

std::optional<std::string> id_in(const std::optional<std::string>& settings_text) {
    if (!settings_text) return std::nullopt;
    const auto record = read_settings_record(*settings_text);
    if (!record) return std::nullopt;
    return record->computer_id;
}

std::optional<std::string> made_for(const fs::path& file) {
    const auto& made = made_id();
    if (!made || made->settings_file != file) return std::nullopt;
    return made->id;
}

std::array<std::uint8_t, kIdDigits / 2> random_bytes() {
    std::array<std::uint8_t, kIdDigits / 2> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            // A kernel without getrandom: the library's device, itself from
            // the system's source on Linux.
            std::random_device device;
            for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(device());
            break;
        }
    }
    return bytes;
}

}  // namespace

bool is_computer_id(std::string_view text) {
    return text.size() == kIdDigits &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string new_computer_id() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    for (const std::uint8_t byte : random_bytes()) {
        id += kDigits[byte >> 4];
        id += kDigits[byte & 0x0f];
    }
    return id;
}

std::optional<std::string> with_computer_id(std::string_view settings_text, std::string_view id) {
    using nlohmann::ordered_json;
    ordered_json document = ordered_json::parse(settings_text, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    const std::string member(kComputerIdMember);
    const auto held = document.find(member);
    if (held == document.end()) {
        // Only whitespace may follow the object, so its closing brace is the
        // text's last one.
        const auto close = settings_text.rfind('}');
        std::string text(settings_text.substr(0, close));
        if (!document.empty()) text += ',';
        text += ordered_json(member).dump() + ":" + ordered_json(std::string(id)).dump();
        text += settings_text.substr(close);
        return text;
    }
    if (held->is_string() && is_computer_id(held->get<std::string>())) return std::nullopt;
    *held = std::string(id);
    return document.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string settle_computer_id() {
    const fs::path file = settings_file();
    const auto text = settings_text_on_disk(file);
    if (auto held = id_in(text)) return std::move(*held);
    std::string id = made_for(file).value_or(new_computer_id());
    made_id() = MadeId{file, id};
    if (text) {
        // Best effort: should the write fail, the page's next save of the
        // settings carries the id.
        if (const auto added = with_computer_id(*text, id)) write_file_atomically(file, *added);
    }
    return id;
}

std::string with_this_computers_id(std::string_view settings_text) {
    const fs::path file = settings_file();
    auto id = id_in(settings_text_on_disk(file));
    if (!id) id = made_for(file);
    if (!id) return std::string(settings_text);
    return with_computer_id(settings_text, *id).value_or(std::string(settings_text));
}

}  // namespace slantfors
