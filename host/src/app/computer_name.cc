#include "app/computer_name.hh"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "app/stored_settings.hh"

namespace slantfors {
namespace {

// What a name with nothing usable left in it is called.
constexpr std::string_view kUnnamedComputer = "dator";

bool is_safe_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

struct GFreeDeleter {
    void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

// "Åsa" becomes "Asa", not "-sa": the same in every locale, and the same
// whether the name came composed or (from some file systems) decomposed.
std::string transliterated(std::string_view name) {
    const GText valid(g_utf8_make_valid(name.data(), static_cast<gssize>(name.size())));
    const GText composed(g_utf8_normalize(valid.get(), -1, G_NORMALIZE_NFC));
    if (!composed) return std::string(name);
    const GText ascii(g_str_to_ascii(composed.get(), "C"));
    return ascii ? std::string(ascii.get()) : std::string(name);
}

std::optional<std::string> named_in_settings() {
    StoredSettings stored = stored_settings();
    if (stored.kind != StoredSettings::Kind::read) return std::nullopt;
    auto& name = stored.record.computer_name;
    if (!name || name->empty()) return std::nullopt;
    return std::move(name);
}

}  // namespace

std::string computer_name() {
    if (auto named = named_in_settings()) return std::move(*named);
    // The page gets the name as JSON text, which a host name need not be.
    const GText host(g_utf8_make_valid(g_get_host_name(), -1));
    return host.get();
}

std::string file_safe_computer_name(std::string_view name) {
    std::string safe = transliterated(name);
    std::replace_if(
        safe.begin(), safe.end(), [](char c) { return !is_safe_char(c); }, '-');
    if (safe.size() > kLongestFileSafeName) safe.resize(kLongestFileSafeName);
    return safe.empty() ? std::string(kUnnamedComputer) : safe;
}

bool is_file_safe_computer_name(std::string_view part) {
    return !part.empty() && part.size() <= kLongestFileSafeName &&
           std::all_of(part.begin(), part.end(), is_safe_char);
}

}  // namespace slantfors
