/*
 * Keeps revision texts as "<id>.json" files under the data folder's "Revisioner/<year>" folder and
 * answers them back by id. Every entry point that takes an id checks it with is_revision_id before
 * building a path, so no other text ever becomes a file name. Listing goes by file names alone,
 * skipping anything that is not a revision id plus the suffix, and pruning works from that
 * listing.
 */
#include "app/revision_store.hh"

#include <filesystem>
#include <system_error>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/paths.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

constexpr std::string_view kRevisionsFolderName = "Revisioner";
constexpr std::size_t kRevisionIdLength = 16;
constexpr std::string_view kRevisionSuffix = ".json";

fs::path revisions_folder(std::uint32_t year) {
    return data_dir() / kRevisionsFolderName / std::to_string(year);
}

// The id a kept revision's file name holds, or nothing for anything else there.
std::optional<std::string> id_of_file(const fs::path& file) {
    const std::string name = file.filename().string();
    // "notes.txt" gives nothing for lacking the suffix; "ABCDEF0123456789.json" passes this test
    // but fails the id check below for its uppercase letters.
    if (!name.ends_with(kRevisionSuffix)) return std::nullopt;
    std::string id = name.substr(0, name.size() - kRevisionSuffix.size());
    if (!is_revision_id(id)) return std::nullopt;
    return id;
}

}  // namespace

fs::path revision_file(std::uint32_t year, std::string_view id) {
    return revisions_folder(year) / (std::string(id) + std::string(kRevisionSuffix));
}

bool is_revision_id(std::string_view id) {
    // Exactly sixteen characters, each a digit or a lowercase a–f: "0123456789abcdef" passes,
    // while a seventeen-character id or any uppercase letter fails.
    return id.size() == kRevisionIdLength &&
           id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

Status keep_revision(std::uint32_t year, std::string_view id, std::string_view text) {
    if (!is_revision_id(id)) return Status::failure("not a revision id");
    create_folders(revisions_folder(year));
    const auto written = write_new_file_atomically(revision_file(year, id), text);
    if (!written.ok()) return Status::failure(written.error());
    return ok_status();
}

Result<std::optional<std::string>> load_revision(std::uint32_t year, std::string_view id) {
    using Loaded = Result<std::optional<std::string>>;
    if (!is_revision_id(id)) return Loaded::failure("not a revision id");
    const fs::path file = revision_file(year, id);
    // A missing revision is a success with nothing, kept apart from a read that fails.
    if (!exists_following_links(file)) return Loaded::success(std::nullopt);
    auto text = read_text_file(file, Links::refuse);
    if (!text.ok()) return Loaded::failure(text.error());
    return Loaded::success(std::move(text.value()));
}

Result<std::vector<std::string>> list_revisions(std::uint32_t year) {
    using Listed = Result<std::vector<std::string>>;
    std::vector<std::string> ids;
    std::error_code error;
    fs::directory_iterator entries(revisions_folder(year), error);
    // A year with no revisions folder yet has nothing kept, so its list is empty rather than an
    // error.
    if (error == std::errc::no_such_file_or_directory) return Listed::success(ids);
    if (error) return Listed::failure(error.message());
    for (const auto& entry : entries) {
        if (auto id = id_of_file(entry.path())) ids.push_back(std::move(*id));
    }
    return Listed::success(std::move(ids));
}

Result<std::size_t> prune_revisions(std::uint32_t year, const std::set<std::string>& keep) {
    const auto ids = list_revisions(year);
    if (!ids.ok()) return Result<std::size_t>::failure(ids.error());
    std::size_t removed = 0;
    for (const std::string& id : ids.value()) {
        std::error_code error;
        // A file that cannot be removed is passed over without an error and is not counted.
        if (!keep.contains(id) && fs::remove(revision_file(year, id), error)) ++removed;
    }
    return Result<std::size_t>::success(removed);
}

}  // namespace slantfors
