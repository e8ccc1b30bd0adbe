#include "app/seen_year_files.hh"

#include <cerrno>

namespace slantfors {
namespace {

std::int64_t nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FileIdentity identity_of(const struct stat& info) {
    return {true,
            S_ISREG(info.st_mode),
            info.st_dev,
            info.st_ino,
            info.st_size,
            nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

std::optional<FileIdentity> identity_at(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return identity_of(info);
    if (errno == ENOENT || errno == ENOTDIR) return kAbsentFile;
    return std::nullopt;
}

void SeenYearFiles::note(const std::filesystem::path& file, const FileIdentity& identity) {
    m_seen[file] = identity;
}

// Looked at just after the write: a file a sync engine renames into place in
// between would pass for ours, but that window is microseconds wide, where the
// page's own between reading and saving is seconds.
void SeenYearFiles::note_as_is(const std::filesystem::path& file) {
    if (const auto identity = identity_at(file)) {
        m_seen[file] = *identity;
    } else {
        m_seen.erase(file);
    }
}

bool SeenYearFiles::changed_since_noted(const std::filesystem::path& file) const {
    const auto seen = m_seen.find(file);
    if (seen == m_seen.end()) return false;
    const auto now = identity_at(file);
    // Something that is no file at all (a folder in its place, say) is no
    // year another computer wrote: the write says what is wrong with it.
    if (!now || (now->present && !now->regular)) return false;
    return *now != seen->second;
}

SeenYearFiles& seen_year_files() {
    static SeenYearFiles record;
    return record;
}

}  // namespace slantfors
