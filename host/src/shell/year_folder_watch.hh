#pragma once
// Watches the year folder for what a sync engine puts there or takes away:
// another computer's year file renamed into place, a conflict copy beside it,
// a year file deleted. Events come in bursts (a temporary file written, then
// renamed), so the folder is looked at a moment after the last one, and the
// page is told once. Text that is not whole yet is looked at again after a
// wait, until it is whole or judged damaged.

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "shell/folder_watcher.hh"

namespace slantfors {

class YearFolderWatch {
  public:
    explicit YearFolderWatch(std::function<void()> news);
    ~YearFolderWatch();
    YearFolderWatch(const YearFolderWatch&) = delete;
    YearFolderWatch& operator=(const YearFolderWatch&) = delete;

    // Watches `folder` from now on; the same folder again changes nothing. A
    // new folder is looked at whole, for conflict copies left while away.
    void follow(const std::filesystem::path& folder);

  private:
    void on_changed(GFile* file, GFile* other, GFileMonitorEvent event);
    static gboolean on_settled(gpointer self);
    static gboolean on_judge_again(gpointer self);
    void judge_again_later();
    void note(GFile* file);
    void stop();

    std::function<void()> m_news;
    std::filesystem::path m_folder;
    FolderWatcher m_watcher;
    std::set<std::string> m_changed;
    guint m_timer = 0;
    guint m_judge_timer = 0;  // for text that was not whole when looked at
};

}  // namespace slantfors
