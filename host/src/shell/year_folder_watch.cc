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

YearFolderWatch::YearFolderWatch(std::function<void()> news)
    : m_news(std::move(news)),
      m_watcher([this](GFile* file, GFile* other, GFileMonitorEvent event) {
          on_changed(file, other, event);
      }) {}

YearFolderWatch::~YearFolderWatch() { stop(); }

// Renames are told as renames, naming both entries. Every change is told at
// once: the folder is looked at a moment after the last one, and a change GIO's
// rate limit held back could come after that look.
void YearFolderWatch::follow(const std::filesystem::path& folder) {
    if (m_watcher.watching() && folder == m_folder) return;
    stop();
    m_folder = folder;
    if (!m_watcher.watch(folder, {.moves_as_renames = true, .every_change = true})) return;
    if (year_arrivals().look_at_all(m_folder)) m_news();
    judge_again_later();
}

// A rename within the folder names the old file as `file` and the new one as
// `other`: a year file renamed away is gone as surely as one deleted. Every
// other event names the file itself.
void YearFolderWatch::on_changed(GFile* file, GFile* other, GFileMonitorEvent event) {
    switch (event) {
        case G_FILE_MONITOR_EVENT_RENAMED:
            note(file);
            note(other);
            break;
        case G_FILE_MONITOR_EVENT_MOVED_IN:
        case G_FILE_MONITOR_EVENT_MOVED_OUT:
        case G_FILE_MONITOR_EVENT_DELETED:
        case G_FILE_MONITOR_EVENT_CREATED:
        case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
        case G_FILE_MONITOR_EVENT_CHANGED:
            note(file);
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
    m_watcher.stop();
    if (m_timer != 0) g_source_remove(m_timer);
    m_timer = 0;
    if (m_judge_timer != 0) g_source_remove(m_judge_timer);
    m_judge_timer = 0;
    m_changed.clear();
}

}  // namespace slantfors
