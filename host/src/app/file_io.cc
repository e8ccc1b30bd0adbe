#include "app/file_io.hh"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "app/os_error.hh"
#include "app/utf8.hh"

namespace slantfors {
namespace {

// Closes the descriptor on every way out of a read.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

// A regular file never answers "try again", but a file system of another kind
// may; a second's wait for it is plenty, and nothing waits on it for ever.
constexpr int kLongestWaitMs = 1000;

Result<std::string> read_all(int fd) {
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wanted{fd, POLLIN, 0};
            if (::poll(&wanted, 1, kLongestWaitMs) > 0) continue;
            return Result<std::string>::failure(os_error_text(EAGAIN));
        }
        if (count < 0) return Result<std::string>::failure(last_os_error_text());
        if (count == 0) return Result<std::string>::success(std::move(bytes));
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

// Opened without waiting: a FIFO put where a file belongs would otherwise hold
// the open until something writes into it, and the app with it. Links are
// followed, as the user may keep a year file elsewhere.
int open_for_reading(const std::filesystem::path& path, Links links = Links::follow) {
    const int no_follow = links == Links::refuse ? O_NOFOLLOW : 0;
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | no_follow);
}

// The open's refusal, unless the entry is one we refuse to read anyway: a
// socket cannot be opened at all, and says so as "no such device".
std::string open_error_text(const std::filesystem::path& path) {
    const std::string error = last_os_error_text();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return std::string(kNotAFileText);
    }
    return error;
}

// What the descriptor is, when it is not a file whose bytes can be read: a
// folder says so in the system's words (a read would), anything else is damage.
std::optional<std::string> not_readable_kind(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return std::nullopt;
    if (S_ISDIR(info.st_mode)) return os_error_text(EISDIR);
    return std::string(kNotAFileText);
}

}  // namespace

bool exists_following_links(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

Result<std::string> read_text_file(const std::filesystem::path& path, Links links,
                                   struct stat* opened) {
    FileDescriptor file(open_for_reading(path, links));
    if (file.get() < 0) return Result<std::string>::failure(open_error_text(path));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return Result<std::string>::failure(last_os_error_text());
    if (auto kind = not_readable_kind(info)) return Result<std::string>::failure(*kind);
    if (opened) *opened = info;
    auto bytes = read_all(file.get());
    if (bytes.ok() && !is_valid_utf8(bytes.value())) {
        return Result<std::string>::failure(std::string(kInvalidUtf8Text));
    }
    return bytes;
}

Result<RegularFile> read_regular_file(const std::filesystem::path& path, Links links) {
    // The open comes first so that a missing or unreadable source reports that,
    // before the question of what kind of file it is.
    FileDescriptor file(open_for_reading(path, links));
    if (file.get() < 0) return Result<RegularFile>::failure(open_error_text(path));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return Result<RegularFile>::failure(last_os_error_text());
    if (S_ISDIR(info.st_mode))
        return Result<RegularFile>::failure(std::string(kNotRegularFileText));
    if (auto kind = not_readable_kind(info)) return Result<RegularFile>::failure(*kind);
    auto bytes = read_all(file.get());
    if (!bytes.ok()) return Result<RegularFile>::failure(bytes.error());
    return Result<RegularFile>::success(
        RegularFile{std::move(bytes.value()), static_cast<mode_t>(info.st_mode & 07777)});
}

void create_folders(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

}  // namespace slantfors
