#include "app/file_io.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

Result<std::string> read_all(int fd) {
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return Result<std::string>::failure(last_os_error_text());
        if (count == 0) return Result<std::string>::success(std::move(bytes));
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace

bool exists_following_links(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

Result<std::string> read_text_file(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return Result<std::string>::failure(last_os_error_text());
    auto bytes = read_all(file.get());
    if (bytes.ok() && !is_valid_utf8(bytes.value())) {
        return Result<std::string>::failure(std::string(kInvalidUtf8Text));
    }
    return bytes;
}

Result<RegularFile> read_regular_file(const std::filesystem::path& path) {
    // The open comes first so that a missing or unreadable source reports that,
    // before the question of what kind of file it is.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return Result<RegularFile>::failure(last_os_error_text());
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return Result<RegularFile>::failure(last_os_error_text());
    if (!S_ISREG(info.st_mode))
        return Result<RegularFile>::failure(std::string(kNotRegularFileText));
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
