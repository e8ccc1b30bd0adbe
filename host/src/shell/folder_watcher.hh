#pragma once
// One folder's changes as GIO reports them, for as long as it is watched. The
// clients (the year folder's arrivals, the storage watch after a failed write)
// decide what a change means and when to look again; this owns the monitor and
// makes sure no change reaches a client once its watch has ended.

#include <gio/gio.h>

#include <filesystem>
#include <functional>

#include "shell/gobject_ptr.hh"

namespace slantfors {

class FolderWatcher {
  public:
    // `file` is the entry that changed. A rename within the folder, reported only
    // when moves are watched as renames, names the old entry as `file` and the
    // new one as `other`; every other event has no `other`.
    using Handler = std::function<void(GFile* file, GFile* other, GFileMonitorEvent event)>;

    struct Options {
        // A rename as one event naming both entries (RENAMED, MOVED_IN,
        // MOVED_OUT), rather than a deletion and a creation.
        bool moves_as_renames = false;
        // GIO lets one "changed" event of a file through per 800 ms by default;
        // a client that must see a write's last change right away takes them all.
        bool every_change = false;
    };

    explicit FolderWatcher(Handler on_change);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Watches `folder` in place of whatever was watched before. False when GIO
    // gives no monitor for it; nothing is watched then.
    bool watch(const std::filesystem::path& folder, Options options);

    // Safe from within the handler: the change being told is the last one.
    void stop();

    bool watching() const { return m_monitor != nullptr; }

  private:
    static void on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                           gpointer self);

    Handler m_on_change;
    GObjectPtr<GFileMonitor> m_monitor;
};

}  // namespace slantfors
