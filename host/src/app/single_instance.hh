#pragma once
// Two running copies would overwrite each other's saves, so a start takes an
// exclusive lock on the data folder and holds it until the process ends.

#include <filesystem>

namespace slantfors {

class InstanceLock {
  public:
    // Locks the folder (without writing anything into it). held() is false when
    // another process holds it.
    explicit InstanceLock(const std::filesystem::path& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool held() const { return m_held; }

  private:
    int m_fd = -1;
    bool m_held = false;
};

}  // namespace slantfors
