#pragma once
// After a save or a backup copy failed: tells once when it may work now, so the
// page writes again at once rather than at its next retry. The folder is looked
// at when it changes (a file removed frees space, a permission put back) and
// once a second (space freed elsewhere on the disk, a drive plugged back in).

#include <gio/gio.h>

#include <filesystem>
#include <functional>

#include "shell/folder_watcher.hh"

namespace slantfors {

class StorageWatch {
  public:
    explicit StorageWatch(std::function<void()> ready);
    ~StorageWatch();
    StorageWatch(const StorageWatch&) = delete;
    StorageWatch& operator=(const StorageWatch&) = delete;

    // Watches `folder` until `may_work` holds, then tells once.
    // A new watch replaces the one running.
    void watch(const std::filesystem::path& folder, std::function<bool()> may_work);

  private:
    void on_changed();
    static gboolean on_tick(gpointer self);
    void tell();
    void stop();

    std::function<void()> m_ready;
    std::function<bool()> m_may_work;
    FolderWatcher m_watcher;
    guint m_timer = 0;
};

}  // namespace slantfors
