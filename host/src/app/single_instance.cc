#include "app/single_instance.hh"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace slantfors {

InstanceLock::InstanceLock(const std::filesystem::path& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0 && errno == ENOENT) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        // The session's runtime folder may be cleared of files nobody touched for
        // hours, except those with the sticky bit; a lock file removed under a
        // running app would let a second one lock a new file of the same name.
        if (m_fd >= 0) ::fchmod(m_fd, 01600);
    }
    // A place that cannot be opened cannot be shared either: the commands will
    // report their own errors, so the start goes on.
    if (m_fd < 0) {
        m_held = true;
        return;
    }
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    m_held = rc == 0;
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace slantfors
