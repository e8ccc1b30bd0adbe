#include "shell/storage_watch.hh"

namespace slantfors {
namespace {

constexpr guint kLookEverySeconds = 1;

}  // namespace

StorageWatch::StorageWatch(std::function<void()> ready) : m_ready(std::move(ready)) {}

StorageWatch::~StorageWatch() { stop(); }

void StorageWatch::watch(const std::filesystem::path& folder, std::function<bool()> may_work) {
    stop();
    m_may_work = std::move(may_work);
    GObjectPtr<GFile> file(g_file_new_for_path(folder.c_str()));
    // A folder that is not there (an unplugged drive) is only looked at.
    m_monitor.reset(g_file_monitor_directory(file.get(), G_FILE_MONITOR_NONE, nullptr, nullptr));
    if (m_monitor) g_signal_connect(m_monitor.get(), "changed", G_CALLBACK(on_changed), this);
    m_timer = g_timeout_add_seconds(kLookEverySeconds, on_tick, this);
}

// A change only makes the question come sooner: the failed write's own
// temporary file changes the folder too, and must not start it over at once.
void StorageWatch::on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer self) {
    auto* watch = static_cast<StorageWatch*>(self);
    if (watch->m_may_work()) watch->tell();
}

gboolean StorageWatch::on_tick(gpointer self) {
    auto* watch = static_cast<StorageWatch*>(self);
    if (!watch->m_may_work()) return G_SOURCE_CONTINUE;
    watch->m_timer = 0;  // ends with this call
    watch->tell();
    return G_SOURCE_REMOVE;
}

void StorageWatch::tell() {
    stop();
    m_ready();
}

void StorageWatch::stop() {
    if (m_monitor) {
        g_signal_handlers_disconnect_by_data(m_monitor.get(), this);
        g_file_monitor_cancel(m_monitor.get());
        m_monitor.reset();
    }
    if (m_timer != 0) g_source_remove(m_timer);
    m_timer = 0;
}

}  // namespace slantfors
