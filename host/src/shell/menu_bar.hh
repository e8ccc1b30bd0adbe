#pragma once
// The native menu bar, built from the application's menu table.

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "app/menu_model.hh"

namespace slantfors {

struct MenuActions {
    std::function<void(std::string_view id)> on_item;  // the application's own items
    std::function<void(StandardItem)> on_standard;     // About, Quit and the editing items
};

// Nullptr when the menu cannot be built. The accelerators go into accel_group.
GtkWidget* build_menu_bar(GtkAccelGroup* accel_group, MenuActions actions);

}  // namespace slantfors
