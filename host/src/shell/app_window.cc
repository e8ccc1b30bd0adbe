#include "shell/app_window.hh"

#include <glib-unix.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/app_identity.hh"
#include "app/paths.hh"
#include "app/settings_record.hh"
#include "app/start_address.hh"
#include "app/storage.hh"
#include "app/storage_recovery.hh"
#include "app/stored_settings.hh"
#include "app/window_state.hh"
#include "app/year_folder.hh"
#include "app/zoom_level.hh"
#include "shell/asset_scheme.hh"
#include "shell/font_families.hh"
#include "shell/unsaved_dialog.hh"
#include "shell/web_view.hh"

namespace slantfors {
namespace {

// How long the page may take to write a pending save when the window closes.
constexpr unsigned kBeforeCloseTimeoutMs = 2000;

// The benchmarks time the start up to the first drawn sheet; with this variable set
// the page marks that moment on its console.
std::string start_uri(std::string_view recovered_reason = {},
                      const std::optional<DataMoveNews>& data_move = std::nullopt) {
    return start_address(kStartUri, g_getenv("SLANTFORS_MARK_FIRST_SHEET") != nullptr,
                         recovered_reason, data_move);
}

std::filesystem::path state_file() {
    return window_state_file(std::filesystem::path(g_get_user_config_dir()) / kApplicationId);
}

// The zoom the settings record keeps; the page's normal size when there is no
// record or it cannot be read.
int stored_zoom_percent() {
    const StoredSettings stored = stored_settings();
    return stored.kind == StoredSettings::Kind::read ? zoom_percent_in(stored.record)
                                                     : kNormalZoomPercent;
}

}  // namespace

AppWindow::AppWindow(GtkApplication* application, bool automation)
    : m_application(application),
      m_window(read_window_state(state_file(), kMainWindowLabel)),
      m_content_manager(webkit_user_content_manager_new()),
      m_bridge(m_content_manager.get(), m_window.gtk()),
      m_context(create_web_context(automation)),
      m_storage_watch([this] { m_bridge.send_event("storage-ready"); }),
      m_year_watch([this] { m_bridge.send_event("year-files-arrived"); }) {
    add_font_stack_style(m_content_manager.get());
    m_view = create_web_view(m_context.get(), m_content_manager.get(), automation);
    m_bridge.set_web_view(m_view);
    // Set before the first load, so the page never shows at another size first.
    m_zoom_percent = stored_zoom_percent();
    apply_zoom();
}

std::string AppWindow::start(const std::optional<DataMoveNews>& data_move) {
    if (!m_bridge.ok()) return "the page bridge could not be registered";
    if (!m_view) return "the web view could not be created";
    g_signal_connect_swapped(m_view, "close",
                             G_CALLBACK(+[](AppWindow* app) { app->request_close(); }), this);
    m_recovery = std::make_unique<PageRecovery>(
        m_view, m_window.gtk(), m_bridge, [](std::string_view reason) { return start_uri(reason); },
        [this] {
            m_exit_status = 1;
            quit();
        });
    // The web process starts with the first load; building the menu and
    // showing the window meanwhile keeps both cores busy at start.
    webkit_web_view_load_uri(m_view, start_uri({}, data_move).c_str());

    GtkWidget* menu_bar = install_menu(m_application, menu_actions());
    if (!menu_bar) return "the application menu could not be built";
    m_window.set_contents(menu_bar, GTK_WIDGET(m_view), m_backdrop.widget());
    m_backdrop.watch(GTK_WIDGET(m_window.gtk()));
    m_bridge.on_backdrop([this](const RainLook& look) { m_backdrop.set_look(look); });
    m_bridge.on_backdrop_frames([this] { return m_backdrop.frames_drawn(); });
    // A write that failed is tried again the moment its folder may take it.
    m_bridge.on_command_answered([this](std::string_view command, const CommandOutcome& outcome) {
        if (auto recovery = storage_recovery_after(command, outcome)) {
            m_storage_watch.watch(recovery->folder, std::move(recovery->may_work));
        }
        // The year folder is watched from the first year the page reads, and
        // follows it when the settings move it.
        if (outcome.ok && (command == "load_data" || command == "save_data")) {
            if (const auto folder = year_dir(); folder.ok()) m_year_watch.follow(folder.value());
        }
        // Told once the refusal has reached the page, as news from the folder is.
        if (tells_year_news(command, outcome)) {
            g_idle_add(
                +[](gpointer self) -> gboolean {
                    static_cast<AppWindow*>(self)->m_bridge.send_event("year-files-arrived");
                    return G_SOURCE_REMOVE;
                },
                this);
        }
    });
    m_window.on_close_requested([this] { request_close(); });
    m_window.on_page_key_check([this] { return m_bridge.page_alive(); });
    // A closed terminal (SIGHUP) ends the app as surely as SIGTERM: the page
    // writes what it holds first.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(signal, on_quit_signal, this);
    // The session's end: logout waits while the page writes.
    g_object_set(m_application, "register-session", TRUE, nullptr);
    g_signal_connect_swapped(m_application, "query-end",
                             G_CALLBACK(+[](AppWindow* app) { app->on_session_ending(); }), this);
    // The application runs as long as its window does.
    gtk_window_set_application(m_window.gtk(), m_application);
    m_window.show();
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    return {};
}

void AppWindow::present() {
    if (!m_quit) m_window.present();
}

void AppWindow::request_close() {
    if (m_closing) return;
    m_closing = true;
    m_bridge.run_before_close(kBeforeCloseTimeoutMs, [this](std::optional<std::string> unsaved) {
        if (!unsaved) {
            quit();
            return;
        }
        g_printerr("slantfors: changes could not be saved: %s\n", unsaved->c_str());
        ask_quit_with_unsaved_changes(m_window.gtk(), *unsaved, [this](bool quit_anyway) {
            if (quit_anyway) {
                quit();
            } else {
                m_closing = false;  // a later quit asks again
            }
        });
    });
}

MenuActions AppWindow::menu_actions() {
    return {
        .on_page_event = [this](std::string_view event) { m_bridge.send_event(event); },
        .on_standard = [this](StandardItem item) { run_standard_item(item); },
        .on_zoom = [this](ZoomStep step) { zoom(step); },
    };
}

// The host zooms and the page keeps the level in its settings record, which
// only the page writes: the host would otherwise write over members it does
// not know, or the page over the level.
void AppWindow::zoom(ZoomStep step) {
    const int percent = zoom_after(m_zoom_percent, step);
    if (percent == m_zoom_percent) return;
    m_zoom_percent = percent;
    apply_zoom();
    m_bridge.send_event("zoom-changed", zoom_factor(percent));
}

void AppWindow::apply_zoom() {
    if (m_view) webkit_web_view_set_zoom_level(m_view, zoom_factor(m_zoom_percent));
    m_window.fit_least_size_to_zoom(m_zoom_percent);
    m_backdrop.set_zoom(m_zoom_percent);
}

void AppWindow::run_standard_item(StandardItem item) {
    switch (item) {
        case StandardItem::about:
            show_about();
            break;
        case StandardItem::quit:
            request_close();
            break;
        // The document's undo and redo, as Ctrl+Z and Ctrl+Shift+Z are in the page:
        // the engine's text undo would leave a typed amount where it is.
        case StandardItem::undo:
            m_bridge.send_event("undo");
            break;
        case StandardItem::redo:
            m_bridge.send_event("redo");
            break;
        case StandardItem::cut:
            edit(WEBKIT_EDITING_COMMAND_CUT);
            break;
        case StandardItem::copy:
            edit(WEBKIT_EDITING_COMMAND_COPY);
            break;
        case StandardItem::paste:
            edit(WEBKIT_EDITING_COMMAND_PASTE);
            break;
        case StandardItem::select_all:
            edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
            break;
        case StandardItem::none:
            break;
    }
}

void AppWindow::edit(const char* command) {
    webkit_web_view_execute_editing_command(m_view, command);
}

void AppWindow::show_about() {
    gtk_show_about_dialog(m_window.gtk(), "program-name", kProductName, "version", kVersion,
                          "comments", "Hushållsbudget för hand, ett år i taget.", "logo-icon-name",
                          kApplicationId, nullptr);
}

void AppWindow::on_session_ending() {
    if (m_session_inhibit == 0) {
        m_session_inhibit =
            gtk_application_inhibit(m_application, m_window.gtk(), GTK_APPLICATION_INHIBIT_LOGOUT,
                                    "Slantfors sparar de sista ändringarna");
    }
    request_close();
}

gboolean AppWindow::on_quit_signal(gpointer self) {
    static_cast<AppWindow*>(self)->request_close();
    return G_SOURCE_CONTINUE;
}

void AppWindow::quit() {
    if (m_quit) return;
    m_quit = true;
    if (m_session_inhibit != 0) gtk_application_uninhibit(m_application, m_session_inhibit);
    write_window_state(state_file(), kMainWindowLabel, m_window.geometry());
    m_window.destroy();
    g_application_quit(G_APPLICATION(m_application));
}

}  // namespace slantfors
