#include "shell/folder_watcher.hh"

#include <utility>

namespace slantfors {

FolderWatcher::FolderWatcher(Handler on_change) : m_on_change(std::move(on_change)) {}

FolderWatcher::~FolderWatcher() { stop(); }

bool FolderWatcher::watch(const std::filesystem::path& folder, Options options) {
    stop();
    GObjectPtr<GFile> file(g_file_new_for_path(folder.c_str()));
    const GFileMonitorFlags flags =
        options.moves_as_renames ? G_FILE_MONITOR_WATCH_MOVES : G_FILE_MONITOR_NONE;
    m_monitor.reset(g_file_monitor_directory(file.get(), flags, nullptr, nullptr));
    if (!m_monitor) return false;
    if (options.every_change) g_file_monitor_set_rate_limit(m_monitor.get(), 0);
    g_signal_connect(m_monitor.get(), "changed", G_CALLBACK(on_changed), this);
    return true;
}

// Disconnected before it is cancelled, so nothing GIO may still have queued
// reaches a client that has moved on. A stop from within the handler drops our
// reference while the monitor is emitting; GIO holds its own while it dispatches.
void FolderWatcher::stop() {
    if (!m_monitor) return;
    g_signal_handlers_disconnect_by_data(m_monitor.get(), this);
    g_file_monitor_cancel(m_monitor.get());
    m_monitor.reset();
}

void FolderWatcher::on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                               gpointer self) {
    static_cast<FolderWatcher*>(self)->m_on_change(file, other, event);
}

}  // namespace slantfors
