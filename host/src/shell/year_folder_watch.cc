#include "shell/year_folder_watch.hh"

#include <chrono>
#include <utility>

#include "app/year_arrivals.hh"

namespace slantfors {
namespace {

// Long enough for a rename that follows its write, short enough that the
// sheet follows the other computer within a breath.
constexpr guint kSettleMs = 150;

// Text that is not whole is judged once it has stayed as it is this long; a
// little more, so that the look after the wait finds it due.
constexpr guint kJudgeAgainMs =
    std::chrono::duration_cast<std::chrono::milliseconds>(kUnwholeSettleTime).count() + 100;

}  // namespace

YearFolderWatch::YearFolderWatch(std::function<void()> news) : m_news(std::move(news)) {}

YearFolderWatch::~YearFolderWatch() { stop(); }

void YearFolderWatch::follow(const std::filesystem::path& folder) {
    if (m_monitor && folder == m_folder) return;
    stop();
    m_folder = folder;
    GObjectPtr<GFile> file(g_file_new_for_path(folder.c_str()));
    m_monitor.reset(
        g_file_monitor_directory(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
    if (!m_monitor) return;
    g_file_monitor_set_rate_limit(m_monitor.get(), 0);
    g_signal_connect(m_monitor.get(), "changed", G_CALLBACK(on_changed), this);
    if (year_arrivals().look_at_all(m_folder)) m_news();
    judge_again_later();
}

// A rename within the folder names the old file as `file` and the new one as
// `other`: a year file renamed away is gone as surely as one deleted. Every
// other event names the file itself.
void YearFolderWatch::on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                                 gpointer self) {
    auto* watch = static_cast<YearFolderWatch*>(self);
    switch (event) {
        case G_FILE_MONITOR_EVENT_RENAMED:
            watch->note(file);
            watch->note(other);
            break;
        case G_FILE_MONITOR_EVENT_MOVED_IN:
        case G_FILE_MONITOR_EVENT_MOVED_OUT:
        case G_FILE_MONITOR_EVENT_DELETED:
        case G_FILE_MONITOR_EVENT_CREATED:
        case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
        case G_FILE_MONITOR_EVENT_CHANGED:
            watch->note(file);
            break;
        default:
            break;
    }
}

void YearFolderWatch::note(GFile* file) {
    if (!file) return;
    char* name = g_file_get_basename(file);
    if (name) m_changed.insert(name);
    g_free(name);
    if (m_timer != 0) g_source_remove(m_timer);
    m_timer = g_timeout_add(kSettleMs, on_settled, this);
}

gboolean YearFolderWatch::on_settled(gpointer self) {
    auto* watch = static_cast<YearFolderWatch*>(self);
    watch->m_timer = 0;
    bool news = false;
    for (const std::string& name : std::exchange(watch->m_changed, {})) {
        news = year_arrivals().look_at(watch->m_folder, name) || news;
    }
    if (news) watch->m_news();
    watch->judge_again_later();
    return G_SOURCE_REMOVE;
}

void YearFolderWatch::judge_again_later() {
    if (m_judge_timer != 0 || !year_arrivals().waits_to_judge()) return;
    m_judge_timer = g_timeout_add(kJudgeAgainMs, on_judge_again, this);
}

gboolean YearFolderWatch::on_judge_again(gpointer self) {
    auto* watch = static_cast<YearFolderWatch*>(self);
    watch->m_judge_timer = 0;
    if (year_arrivals().look_again(watch->m_folder)) watch->m_news();
    watch->judge_again_later();
    return G_SOURCE_REMOVE;
}

void YearFolderWatch::stop() {
    if (m_monitor) {
        g_signal_handlers_disconnect_by_data(m_monitor.get(), this);
        g_file_monitor_cancel(m_monitor.get());
        m_monitor.reset();
    }
    if (m_timer != 0) g_source_remove(m_timer);
    m_timer = 0;
    if (m_judge_timer != 0) g_source_remove(m_judge_timer);
    m_judge_timer = 0;
    m_changed.clear();
}

}  // namespace slantfors
