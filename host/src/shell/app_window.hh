#pragma once
// The window labelled "main" with everything in it: the web view and its page,
// the bridge, the menu, and the way out (the page's last save, the window state).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "app/data_move_news.hh"
#include "app/menu_model.hh"
#include "shell/backdrop.hh"
#include "shell/bridge.hh"
#include "shell/gobject_ptr.hh"
#include "shell/main_window.hh"
#include "shell/menu_bar.hh"
#include "shell/page_recovery.hh"
#include "shell/storage_watch.hh"
#include "shell/year_folder_watch.hh"

namespace slantfors {

class AppWindow {
  public:
    // The window belongs to `application`, which ends when the window quits.
    // automation: a WebDriver session may drive the view.
    AppWindow(GtkApplication* application, bool automation);
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Loads the page and shows the window, telling the page once where this
    // start moved the user's files. Empty when everything started; the reason
    // otherwise.
    std::string start(const std::optional<DataMoveNews>& data_move = std::nullopt);

    // Brings the window forward, e.g. when the app is started a second time.
    void present();

    // The page writes what it still holds, then the window state is kept and the
    // application ends. A second request while closing changes nothing. When the
    // page could not write a change, the user decides: quit and lose it, or stay.
    void request_close();

    int exit_status() const { return m_exit_status; }

  private:
    MenuActions menu_actions();
    void run_standard_item(StandardItem item);
    void zoom(ZoomStep step);
    void apply_zoom();
    void edit(const char* command);
    void show_about();
    void on_session_ending();
    static gboolean on_quit_signal(gpointer self);
    void quit();

    GtkApplication* m_application;
    MainWindow m_window;
    GObjectPtr<WebKitUserContentManager> m_content_manager;
    Bridge m_bridge;
    Backdrop m_backdrop;
    GObjectPtr<WebKitWebContext> m_context;
    WebKitWebView* m_view = nullptr;
    std::unique_ptr<PageRecovery> m_recovery;
    StorageWatch m_storage_watch;
    YearFolderWatch m_year_watch;
    int m_zoom_percent = kNormalZoomPercent;
    guint m_session_inhibit = 0;  // the logout held up while the page writes
    bool m_closing = false;
    bool m_quit = false;
    int m_exit_status = 0;
};

}  // namespace slantfors
