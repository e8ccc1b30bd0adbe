#include "app/atomic_write.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <string>

#include "app/no_replace.hh"
#include "app/os_error.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// The kernel follows at most 40 links in a path; a longer chain is a loop.
constexpr int kMaxLinkHops = 40;
constexpr int kMaxNameAttempts = 100;
// Keeps a temporary name within the 255 bytes a file name may have, however long
// the name of the file it replaces (a restore copies names it did not choose).
constexpr std::size_t kMaxNameBytesKept = 200;

// Follows the link chain at `path` to the file it finally names, which may not
// exist yet (writing through a dangling link creates its target).
Result<fs::path> final_link_target(fs::path path) {
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return Result<fs::path>::success(std::move(path));
        }
        // Some file systems report a link's size as 0, so never trust it alone.
        std::string target(std::max<std::size_t>(info.st_size + 1, PATH_MAX), '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return Result<fs::path>::failure(last_os_error_text());
        if (static_cast<std::size_t>(length) == target.size()) {
            return Result<fs::path>::failure(os_error_text(ENAMETOOLONG));
        }
        target.resize(static_cast<std::size_t>(length));
        path = fs::path(target).is_absolute() ? fs::path(target) : path.parent_path() / target;
    }
    return Result<fs::path>::failure(os_error_text(ELOOP));
}

// A plain write opens the existing file for writing; trying the same open (without
// truncating) keeps its refusals: a folder, a read-only file.
Status check_writable(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ok_status();
        return Status::failure(last_os_error_text());
    }
    ::close(fd);
    return ok_status();
}

std::string random_suffix() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string suffix(kTemporarySuffixLength, ' ');
    for (char& c : suffix) c = kAlphabet[pick(generator)];
    return suffix;
}

struct TemporaryFile {
    fs::path path;
    int fd = -1;
};

// Created with mode 0666 so that the umask and any default ACL of the folder apply
// exactly as they would to a plain create. The leading dot keeps it out of a restore.
fs::path temporary_candidate(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string().substr(0, kMaxNameBytesKept);
    return folder / ("." + name + std::string(kTemporaryNameMarker) + random_suffix());
}

Result<TemporaryFile> create_temporary_beside(const fs::path& target) {
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        fs::path candidate = temporary_candidate(target);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return Result<TemporaryFile>::success({std::move(candidate), fd});
        if (errno != EEXIST) return Result<TemporaryFile>::failure(last_os_error_text());
    }
    return Result<TemporaryFile>::failure(os_error_text(EEXIST));
}

std::optional<mode_t> current_permissions(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<mode_t>(info.st_mode & 07777);
}

Status write_all(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t count = ::write(fd, contents.data(), contents.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return Status::failure(last_os_error_text());
        contents.remove_prefix(static_cast<std::size_t>(count));
    }
    return ok_status();
}

// Fills, flushes and closes the temporary file; the descriptor is closed either way.
Status fill(TemporaryFile& temporary, std::string_view contents, std::optional<mode_t> mode) {
    Status status = ok_status();
    if (mode && ::fchmod(temporary.fd, *mode) != 0) status = Status::failure(last_os_error_text());
    if (status.ok()) status = write_all(temporary.fd, contents);
    if (status.ok() && ::fsync(temporary.fd) != 0) status = Status::failure(last_os_error_text());
    const int closed = ::close(temporary.fd);
    temporary.fd = -1;
    if (status.ok() && closed != 0) status = Status::failure(last_os_error_text());
    return status;
}

// Makes the rename itself survive a power cut. Best effort: the file is already
// in place, and not every file system lets a folder be flushed.
void flush_folder_of(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Result<PreparedFile> prepare_file(const fs::path& path, std::string_view contents,
                                  std::optional<mode_t> permissions) {
    auto target = final_link_target(path);
    if (!target.ok()) return Result<PreparedFile>::failure(target.error());
    const fs::path& final_path = target.value();
    if (auto writable = check_writable(final_path); !writable.ok()) {
        return Result<PreparedFile>::failure(writable.error());
    }
    auto temporary = create_temporary_beside(final_path);
    if (!temporary.ok()) return Result<PreparedFile>::failure(temporary.error());
    const std::optional<mode_t> mode = permissions ? permissions : current_permissions(final_path);
    if (Status filled = fill(temporary.value(), contents, mode); !filled.ok()) {
        ::unlink(temporary.value().path.c_str());
        return Result<PreparedFile>::failure(filled.error());
    }
    return Result<PreparedFile>::success({temporary.value().path, final_path});
}

Status commit_prepared(const PreparedFile& prepared) {
    if (::rename(prepared.temporary.c_str(), prepared.target.c_str()) != 0) {
        Status failed = Status::failure(last_os_error_text());
        discard_prepared(prepared);
        return failed;
    }
    flush_folder_of(prepared.target);
    return ok_status();
}

void discard_prepared(const PreparedFile& prepared) { ::unlink(prepared.temporary.c_str()); }

PreparedFile unwritten_file_beside(const fs::path& path) {
    fs::path candidate = temporary_candidate(path);
    struct stat info {};
    for (int attempt = 1; attempt < kMaxNameAttempts && ::lstat(candidate.c_str(), &info) == 0;
         ++attempt) {
        candidate = temporary_candidate(path);
    }
    return {std::move(candidate), path};
}

Status write_file_atomically(const fs::path& path, std::string_view contents,
                             std::optional<mode_t> permissions) {
    auto prepared = prepare_file(path, contents, permissions);
    if (!prepared.ok()) return Status::failure(prepared.error());
    return commit_prepared(prepared.value());
}

Result<bool> write_new_file_atomically(const fs::path& path, std::string_view contents,
                                       std::optional<mode_t> permissions) {
    auto temporary = create_temporary_beside(path);
    if (!temporary.ok()) return Result<bool>::failure(temporary.error());
    const fs::path& temporary_path = temporary.value().path;
    Status filled = fill(temporary.value(), contents, permissions);
    if (!filled.ok()) {
        ::unlink(temporary_path.c_str());
        return Result<bool>::failure(filled.error());
    }
    const auto placed = rename_without_replacing(temporary_path, path);
    if (!placed.ok() || !placed.value()) {
        ::unlink(temporary_path.c_str());
        return placed;
    }
    flush_folder_of(path);
    return placed;
}

}  // namespace slantfors
