#include "shell/storage_watch.hh"

namespace slantfors {
namespace {

constexpr guint kLookEverySeconds = 1;

}  // namespace

StorageWatch::StorageWatch(std::function<void()> ready)
    : m_ready(std::move(ready)),
      m_watcher([this](GFile*, GFile*, GFileMonitorEvent) { on_changed(); }) {}

StorageWatch::~StorageWatch() { stop(); }

// Any change will do, told as GIO tells it by default: a change only asks the
// question sooner, and GIO's rate limit spares it a file's every write.
void StorageWatch::watch(const std::filesystem::path& folder, std::function<bool()> may_work) {
    stop();
    m_may_work = std::move(may_work);
    // A folder that is not there (an unplugged drive) is only looked at.
    m_watcher.watch(folder, {});
    m_timer = g_timeout_add_seconds(kLookEverySeconds, on_tick, this);
}

// A change only makes the question come sooner: the failed write's own
// temporary file changes the folder too, and must not start it over at once.
void StorageWatch::on_changed() {
    if (m_may_work()) tell();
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
    m_watcher.stop();
    if (m_timer != 0) g_source_remove(m_timer);
    m_timer = 0;
}

}  // namespace slantfors
