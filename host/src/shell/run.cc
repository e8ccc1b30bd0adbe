#include "shell/run.hh"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "app/app_identity.hh"
#include "app/command_line.hh"
#include "app/menu_model.hh"
#include "app/paths.hh"
#include "app/single_instance.hh"
#include "app/stale_temporaries.hh"
#include "app/start_address.hh"
#include "app/window_state.hh"
#include "shell/asset_scheme.hh"
#include "shell/bridge.hh"
#include "shell/compat.hh"
#include "shell/font_families.hh"
#include "shell/gobject_ptr.hh"
#include "shell/main_window.hh"
#include "shell/menu_bar.hh"
#include "shell/page_recovery.hh"
#include "shell/unsaved_dialog.hh"
#include "shell/web_view.hh"

namespace slantfors {
namespace {

// How long the page may take to write a pending save when the window closes.
constexpr unsigned kBeforeCloseTimeoutMs = 2000;

// --help and --version: the answer on stdout, or status 1 when it could not be written.
int print(const std::string& text) {
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

int fail_start(const std::string& reason) {
    g_printerr("slantfors: cannot start: %s\n", reason.c_str());
    return 1;
}

void tell_already_running() {
    const char* text = "Slantfors är redan igång.";
    g_printerr(
        "slantfors: another Slantfors is already running with this data folder; "
        "this copy stops so that neither overwrites the other's saves.\n");
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(dialog), kProductName);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

// The benchmarks time the start up to the first drawn sheet; with this variable set
// the page marks that moment on its console.
std::string start_uri(std::string_view recovered_reason = {}) {
    return start_address(kStartUri, g_getenv("SLANTFORS_MARK_FIRST_SHEET") != nullptr,
                         recovered_reason);
}

std::filesystem::path state_file() {
    return window_state_file(std::filesystem::path(g_get_user_config_dir()) / kApplicationId);
}

class Application {
  public:
    explicit Application(const StartRequest& options)
        : m_window(read_window_state(state_file(), kMainWindowLabel)),
          m_content_manager(webkit_user_content_manager_new()),
          m_bridge(m_content_manager.get(), m_window.gtk()),
          m_accel_group(gtk_accel_group_new()),
          m_context(create_web_context(options.automation)) {
        add_font_stack_style(m_content_manager.get());
        m_view = create_web_view(m_context.get(), m_content_manager.get(), options.automation);
        m_bridge.set_web_view(m_view);
    }

    // Empty when everything started; the reason otherwise.
    std::string start() {
        if (!m_bridge.ok()) return "the page bridge could not be registered";
        if (!m_view) return "the web view could not be created";
        g_signal_connect_swapped(m_view, "close",
                                 G_CALLBACK(+[](Application* app) { app->request_close(); }), this);
        m_recovery = std::make_unique<PageRecovery>(
            m_view, m_window.gtk(), m_bridge,
            [](std::string_view reason) { return start_uri(reason); },
            [this] {
                m_exit_status = 1;
                quit();
            });
        // The web process starts with the first load; building the menu and
        // showing the window meanwhile keeps both cores busy at start.
        webkit_web_view_load_uri(m_view, start_uri().c_str());

        GtkWidget* menu_bar = build_menu_bar(m_accel_group.get(), menu_actions());
        if (!menu_bar) return "the application menu could not be built";
        gtk_window_add_accel_group(m_window.gtk(), m_accel_group.get());
        m_window.set_contents(menu_bar, GTK_WIDGET(m_view));
        m_window.on_close_requested([this] { request_close(); });
        m_window.on_page_key_check([this] { return m_bridge.page_alive(); });
        g_unix_signal_add(SIGTERM, on_quit_signal, this);
        g_unix_signal_add(SIGINT, on_quit_signal, this);
        m_window.show();
        gtk_widget_grab_focus(GTK_WIDGET(m_view));
        return {};
    }

    // The page writes what it still holds, then the window state is kept and the
    // application ends. A second request while closing changes nothing. When the
    // page could not write a change, the user decides: quit and lose it, or stay.
    void request_close() {
        if (m_closing) return;
        m_closing = true;
        m_bridge.run_before_close(
            kBeforeCloseTimeoutMs, [this](std::optional<std::string> unsaved) {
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

    int exit_status() const { return m_exit_status; }

  private:
    MenuActions menu_actions() {
        return {
            .on_item =
                [this](std::string_view id) {
                    if (auto event = event_for_menu_item(id)) m_bridge.send_event(*event);
                },
            .on_standard = [this](StandardItem item) { run_standard_item(item); },
        };
    }

    void run_standard_item(StandardItem item) {
        switch (item) {
            case StandardItem::about:
                show_about();
                break;
            case StandardItem::quit:
                request_close();
                break;
            case StandardItem::undo:
                edit(WEBKIT_EDITING_COMMAND_UNDO);
                break;
            case StandardItem::redo:
                edit(WEBKIT_EDITING_COMMAND_REDO);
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

    void edit(const char* command) { webkit_web_view_execute_editing_command(m_view, command); }

    void show_about() {
        gtk_show_about_dialog(m_window.gtk(), "program-name", kProductName, "version", kVersion,
                              "comments", "Hushållsbudget för hand, ett år i taget.",
                              "logo-icon-name", kApplicationId, nullptr);
    }

    static gboolean on_quit_signal(gpointer self) {
        static_cast<Application*>(self)->request_close();
        return G_SOURCE_CONTINUE;
    }

    void quit() {
        if (m_quit) return;
        m_quit = true;
        write_window_state(state_file(), kMainWindowLabel, m_window.geometry());
        m_window.destroy();
        gtk_main_quit();
    }

    MainWindow m_window;
    GObjectPtr<WebKitUserContentManager> m_content_manager;
    Bridge m_bridge;
    GObjectPtr<GtkAccelGroup> m_accel_group;
    GObjectPtr<WebKitWebContext> m_context;
    WebKitWebView* m_view = nullptr;
    std::unique_ptr<PageRecovery> m_recovery;
    bool m_closing = false;
    bool m_quit = false;
    int m_exit_status = 0;
};

}  // namespace

int run(int argc, char** argv) {
    // Read before the display is opened: --help and --version need none.
    const auto request =
        parse_command_line(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (!request.ok()) {
        g_printerr("%s: %s\n%s", kExecutableName, request.error().c_str(), usage_text().c_str());
        return kUsageErrorStatus;
    }
    switch (request.value().action) {
        case StartAction::show_help:
            return print(usage_text());
        case StartAction::show_version:
            return print(version_text());
        case StartAction::run:
            break;
    }
    const StartRequest& options = request.value();
    // The program name becomes the window's class (and Wayland app id), which the
    // desktop matches against the launcher's id to group the window under its icon.
    g_set_prgname(kApplicationId);
    g_set_application_name(kProductName);
    // Every argument has been read above.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        return fail_start(std::string("cannot open the display ") +
                          (display ? display : "(DISPLAY is not set)") +
                          "; under no desktop start it with xvfb-run");
    }
    gtk_window_set_default_icon_name(kApplicationId);
    InstanceLock lock(data_dir());
    if (!lock.held()) {
        tell_already_running();
        return 1;
    }
    // Holding the lock, nobody else writes in the data folder: a temporary file
    // there is left from a write that was cut off.
    remove_stale_temporaries_at_start(std::chrono::system_clock::now());
    Application app(options);
    if (std::string reason = app.start(); !reason.empty()) return fail_start(reason);
    gtk_main();
    return app.exit_status();
}

}  // namespace slantfors
