/*
 * Makes and keeps this computer's id, sixteen lowercase hexadecimal digits made from eight random
 * bytes. settle_computer_id takes, in this order, a valid id from the id file, the id in a
 * readable settings record, the id this run already made for the same file path, or a new one. It
 * remembers what it chose in process-wide state, keyed by the id file's path, and writes it to
 * that file. Until a write succeeds, later calls in the same run still answer the same id.
 */
#include "app/computer_id.hh"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/paths.hh"
#include "app/stored_settings.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr std::size_t kIdDigits = 16;

// The id made by this run, for the id file it belongs to: a settings folder
// named anew (another HOME) is another computer's.
struct MadeId {
    fs::path file;
    std::string id;
};
std::optional<MadeId>& made_id() {
    static std::optional<MadeId> made;
    return made;
}

std::optional<std::string> id_in_file(const fs::path& file) {
    if (!exists_following_links(file)) return std::nullopt;
    auto text = read_text_file(file);
    if (!text.ok()) return std::nullopt;
    std::string id = text.value();
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (!is_computer_id(id)) return std::nullopt;
    return id;
}

std::optional<std::string> id_in_settings() {
    const StoredSettings stored = stored_settings();
    if (stored.kind != StoredSettings::Kind::read) return std::nullopt;
    return stored.record.computer_id;
}

std::optional<std::string> made_for(const fs::path& file) {
    const auto& made = made_id();
    if (!made || made->file != file) return std::nullopt;
    return made->id;
}

std::array<std::uint8_t, kIdDigits / 2> random_bytes() {
    std::array<std::uint8_t, kIdDigits / 2> bytes{};
    std::size_t filled = 0;
    // getrandom may fill fewer bytes than asked, so the loop asks again for the rest; EINTR just
    // retries.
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
        // Each byte becomes two digits, high nibble first: 0xa7 gives "a7".
        id += kDigits[byte >> 4];
        id += kDigits[byte & 0x0f];
    }
    return id;
}

fs::path computer_id_file() { return config_dir() / std::string(kComputerIdFileName); }

std::string settle_computer_id() {
    const fs::path file = computer_id_file();
    if (auto kept = id_in_file(file)) return std::move(*kept);
    std::string id = id_in_settings().value_or(made_for(file).value_or(new_computer_id()));
    // Remembered before the write, so a failed write still leaves this run with one steady id.
    made_id() = MadeId{file, id};
    write_file_atomically(file, id + "\n");
    return id;
}

}  // namespace slantfors
