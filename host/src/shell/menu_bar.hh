#pragma once
// The application menu, built from the application's menu table: every item is
// an action of the application, its keys are set on the application, and the
// menu bar is a menu model over those actions.

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "app/menu_model.hh"

namespace slantfors {

struct MenuActions {
    std::function<void(std::string_view event)> on_page_event;  // the application's own items
    std::function<void(StandardItem)> on_standard;              // About, Quit and the editing items
    std::function<void(ZoomStep)> on_zoom;                      // the "Visa" menu
};

// Adds the menu's actions and keys to `application` (once in its life) and
// answers the menu bar; nullptr when it cannot be built.
GtkWidget* install_menu(GtkApplication* application, MenuActions actions);

}  // namespace slantfors
