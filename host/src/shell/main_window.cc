/*
 * Builds and runs the top-level window. The constructor applies the saved geometry and connects
 * four signal handlers that keep m_geometry current, route keys and intercept closing. The least
 * size follows the zoom through screen_room. set_contents stacks the menu bar above an overlay of
 * the view and a pass-through backdrop. destroy nulls the window, so later present and destroy
 * calls do nothing.
 */
#include "shell/main_window.hh"

#include <algorithm>

#include "app/app_identity.hh"

namespace slantfors {

MainWindow::MainWindow(const std::optional<WindowGeometry>& saved)
    : m_window(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      m_geometry(saved.value_or(WindowGeometry{})) {
    gtk_window_set_title(m_window, kProductName);
    gtk_widget_set_name(GTK_WIDGET(m_window), kMainWindowLabel);
    gtk_window_set_role(m_window, kMainWindowLabel);
    gtk_window_set_resizable(m_window, TRUE);

    // This runs before apply, while no default size is set yet (GTK reports -1), so here it sets
    // only the minimum-size hint; apply then gives the saved size.
    fit_least_size_to_zoom(kNormalZoomPercent);
    // A position is restored only when the saved geometry has both x and y; on a first start the
    // window is centred.
    apply(m_geometry, saved && saved->x && saved->y);

    g_signal_connect(m_window, "key-press-event", G_CALLBACK(on_key_press_event), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure_event), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(on_window_state_event), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete_event), this);
}

void MainWindow::apply(const WindowGeometry& geometry, bool has_position) {
    gtk_window_set_default_size(m_window, geometry.width, geometry.height);
    if (has_position) {
        gtk_window_move(m_window, *geometry.x, *geometry.y);
    } else {
        gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    }
    gtk_window_set_decorated(m_window, geometry.decorations);
    if (geometry.maximized) gtk_window_maximize(m_window);
    if (geometry.fullscreen) gtk_window_fullscreen(m_window);
}

void MainWindow::fit_least_size_to_zoom(int zoom_percent) {
    const WindowSize least = least_window_size(zoom_percent, screen_room());
    GdkGeometry hints{};
    hints.min_width = least.width;
    hints.min_height = least.height;
    gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    // The size the window opens with, too: one from a smaller zoom would be
    // raised to the least size only after the window was shown.
    int width = 0, height = 0;
    gtk_window_get_default_size(m_window, &width, &height);
    // This acts only before mapping and only when a default size exists: 800×600 with a least size
    // of 900×500 becomes 900×600. Once the window is mapped, the hint alone holds it.
    if (!gtk_widget_get_mapped(GTK_WIDGET(m_window)) && width > 0 && height > 0) {
        gtk_window_set_default_size(m_window, std::max(width, least.width),
                                    std::max(height, least.height));
    }
}

// The work area of the screen the window is on, or of the first one before the
// window has a place.
std::optional<WindowSize> MainWindow::screen_room() const {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_window));
    if (!display) return std::nullopt;
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    // Before realization there is no GdkWindow, so the primary monitor stands in, then monitor 0.
    GdkMonitor* monitor = window ? gdk_display_get_monitor_at_window(display, window)
                                 : gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (!monitor) return std::nullopt;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    return WindowSize{area.width, area.height};
}

void MainWindow::set_contents(GtkWidget* menu_bar, GtkWidget* view, GtkWidget* backdrop) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), view);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), backdrop);
    // Pass-through sends pointer events under the backdrop on to the view.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), backdrop, TRUE);
    gtk_box_pack_start(GTK_BOX(box), overlay, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(m_window), box);
}

void MainWindow::show() {
    gtk_widget_show_all(GTK_WIDGET(m_window));
    gtk_window_present(m_window);
}

void MainWindow::present() {
    if (m_window) gtk_window_present(m_window);
}

void MainWindow::destroy() {
    if (m_window) gtk_widget_destroy(GTK_WIDGET(m_window));
    // Nulling makes later present() and destroy() calls do nothing.
    m_window = nullptr;
}

// GTK offers a key to the window's accelerators before the focused widget. The page
// owns its editing keys (undo, redo, copy, paste, select all), so it sees every key
// first; a key the page leaves alone comes back here and may then fire a menu item.
gboolean MainWindow::on_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer self) {
    auto* me = static_cast<MainWindow*>(self);
    GtkWindow* window = GTK_WINDOW(widget);
    // With no check installed, the page is assumed able to take keys.
    const bool page_takes_keys = !me->m_page_takes_keys || me->m_page_takes_keys();
    if (page_takes_keys && gtk_window_propagate_key_event(window, event)) return TRUE;
    if (gtk_window_activate_key(window, event)) return TRUE;
    gtk_bindings_activate_event(G_OBJECT(window), event);
    // Always TRUE, so GTK's default handler, which tries accelerators before the focus widget,
    // does not run the key a second time.
    return TRUE;
}

gboolean MainWindow::on_configure_event(GtkWidget* widget, GdkEventConfigure*, gpointer self) {
    auto* me = static_cast<MainWindow*>(self);
    // Size and position are kept only for the normal window, so leaving maximized or full screen
    // returns to the last normal size.
    if (!me->m_geometry.maximized && !me->m_geometry.fullscreen) {
        int x = 0, y = 0;
        gtk_window_get_size(GTK_WINDOW(widget), &me->m_geometry.width, &me->m_geometry.height);
        gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
        me->m_geometry.x = x;
        me->m_geometry.y = y;
    }
    // FALSE lets GTK go on handling the configure itself.
    return FALSE;
}

gboolean MainWindow::on_window_state_event(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* me = static_cast<MainWindow*>(self);
    me->m_geometry.maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    me->m_geometry.fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    return FALSE;
}

gboolean MainWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
    auto* me = static_cast<MainWindow*>(self);
    // With no handler, GTK closes and destroys the window. With one, TRUE keeps the window and the
    // handler decides when to call destroy().
    if (!me->m_close_requested) return FALSE;
    me->m_close_requested();
    return TRUE;
}

}  // namespace slantfors
