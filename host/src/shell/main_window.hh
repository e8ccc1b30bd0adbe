#pragma once
// The one window, labelled "main": its configuration, its remembered geometry and
// the routing of keys between the page and the menu's accelerators.

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "app/window_state.hh"
#include "app/zoom_level.hh"

namespace slantfors {

class MainWindow {
  public:
    // saved: the geometry of the last run, or nothing for the first start.
    explicit MainWindow(const std::optional<WindowGeometry>& saved);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    GtkWindow* gtk() const { return m_window; }
    // The menu bar over the page, and over the page a surface that lets every
    // event through to it.
    void set_contents(GtkWidget* menu_bar, GtkWidget* view, GtkWidget* backdrop);
    void show();
    // Raises, de-iconifies and focuses the window; nothing once it is destroyed.
    void present();

    // Called when the user closes the window; the window stays until destroy().
    void on_close_requested(std::function<void()> handler) {
        m_close_requested = std::move(handler);
    }
    void destroy();

    // Whether the page can take keys now. While its web process is gone the view
    // swallows every key unanswered, so keys go straight to the menu's
    // accelerators and Ctrl+Q still quits.
    void on_page_key_check(std::function<bool()> page_takes_keys) {
        m_page_takes_keys = std::move(page_takes_keys);
    }

    // The page at `zoom_percent` needs a larger window to show whole; a window
    // smaller than that grows to it.
    void fit_least_size_to_zoom(int zoom_percent);

    // Size and position of the normal (not maximized, not full-screen) window, and its state.
    const WindowGeometry& geometry() const { return m_geometry; }

  private:
    static gboolean on_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static gboolean on_configure_event(GtkWidget* widget, GdkEventConfigure*, gpointer self);
    static gboolean on_window_state_event(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
    void apply(const WindowGeometry& geometry, bool has_position);
    std::optional<WindowSize> screen_room() const;

    GtkWindow* m_window;
    WindowGeometry m_geometry;
    std::function<void()> m_close_requested;
    std::function<bool()> m_page_takes_keys;
};

}  // namespace slantfors
