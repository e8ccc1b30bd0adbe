#pragma once
// Two running copies would overwrite each other's saves, so a start takes an
// exclusive lock and holds it until the process ends.

#include <filesystem>
#include <string_view>

namespace slantfors {

// The lock file in the session's runtime folder: one for the user's session,
// whichever data folder a copy was started with.
inline constexpr std::string_view kInstanceLockName = "slantfors.lock";

class InstanceLock {
  public:
    // Locks `path`: a folder as it is (without writing anything into it), or a
    // file, made empty (and sticky) when there is none. held() is false when
    // another process holds it.
    explicit InstanceLock(const std::filesystem::path& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when the path could not be opened or made: nothing is locked then.
    bool opened() const { return m_fd >= 0; }
    bool held() const { return m_held; }

  private:
    int m_fd = -1;
    bool m_held = false;
};

}  // namespace slantfors
