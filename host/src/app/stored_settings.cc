/*
 * Reads the settings file once and sorts the outcome into absent, unreadable or read, keeping the
 * file's text whenever it could be read so a caller still has it when it holds no record.
 */
#include "app/stored_settings.hh"

#include "app/file_io.hh"
#include "app/paths.hh"

namespace slantfors {

Result<std::optional<std::string>> read_settings_text() {
    using Text = Result<std::optional<std::string>>;
    const auto file = settings_file_path();
    // A missing file is no error: it gives an empty optional, which stored_settings turns into the
    // absent default.
    if (!exists_following_links(file)) return Text::success(std::nullopt);
    auto text = read_text_file(file);
    if (!text.ok()) return Text::failure(text.error());
    return Text::success(std::move(text.value()));
}

StoredSettings stored_settings() {
    auto text = read_settings_text();
    if (!text.ok()) return {StoredSettings::Kind::unreadable, {}, {}};
    if (!text.value()) return {};
    auto record = read_settings_record(*text.value());
    if (!record) return {StoredSettings::Kind::unreadable, {}, std::move(*text.value())};
    return {StoredSettings::Kind::read, std::move(*record), std::move(*text.value())};
}

}  // namespace slantfors
