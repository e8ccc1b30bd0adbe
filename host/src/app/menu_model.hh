#pragma once
// The application menu as data: the shell builds its native menu bar from this
// table, and menu activations map to page events through it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/zoom_level.hh"

namespace slantfors {

// Items whose label, key and action come from the platform.
enum class StandardItem { none, about, quit, undo, redo, cut, copy, paste, select_all };

struct MenuItem {
    bool separator = false;
    StandardItem standard = StandardItem::none;
    std::string id;           // the application's own items only
    std::string label;        // the application's own items only
    std::string accelerator;  // "<Control>comma" form; empty for none
    // Keys that do the same without being shown: the keypad's, or the key
    // that holds the shown one on most keyboards.
    std::vector<std::string> more_accelerators;
};

struct Submenu {
    std::string title;
    std::vector<MenuItem> items;
};

std::vector<Submenu> application_menu();

// The page event an item of the application sends, or nothing for any other id.
std::optional<std::string_view> event_for_menu_item(std::string_view id);

// The zoom step an item of the "Visa" menu takes, which the host answers
// itself; nothing for any other id.
std::optional<ZoomStep> zoom_step_for_menu_item(std::string_view id);

}  // namespace slantfors
