/*
 * Builds the application's menu bar as a GMenu model over the application's actions, and routes
 * each activation to a callback in MenuActions. install_menu keeps the callbacks on the heap for
 * the application's life and registers one parameterless action per standard item, plus two
 * string-taking actions. It then turns each submenu of application_menu() into a model whose items
 * name those actions in detailed form, and sets their keys on the application. A standard item is
 * recognised by its action name; a page-event or zoom item carries a target string, which the
 * handlers map back to the event text or ZoomStep.
 */
#include "shell/menu_bar.hh"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "shell/gobject_ptr.hh"

namespace slantfors {
namespace {

// One action for every item of our own: its target names the page event.
constexpr const char* kPageEventAction = "page-event";
// One for the zoom items: its target names the step.
constexpr const char* kZoomAction = "zoom";

// One table serves both directions, building the menu's targets and reading them back in
// on_zoom_action, so the two always agree.
struct ZoomTarget {
    ZoomStep step;
    const char* target;
};
constexpr std::array kZoomTargets{ZoomTarget{ZoomStep::in, "in"}, ZoomTarget{ZoomStep::out, "out"},
                                  ZoomTarget{ZoomStep::normal, "normal"}};

const char* target_of(ZoomStep step) {
    for (const ZoomTarget& zoom : kZoomTargets) {
        if (zoom.step == step) return zoom.target;
    }
    return "";
}

struct StandardLook {
    const char* action;
    const char* label;
    const char* accelerator;
};

constexpr std::array kStandardItems{
    StandardItem::about, StandardItem::quit, StandardItem::undo,  StandardItem::redo,
    StandardItem::cut,   StandardItem::copy, StandardItem::paste, StandardItem::select_all};

// The desktop's own Swedish labels and keys for the standard items.
StandardLook look_of(StandardItem item) {
    // The action name is also how standard_item_named finds the item again, so each name must stay
    // distinct.
    switch (item) {
        case StandardItem::about:
            return {"about", "Om Slantfors", ""};
        case StandardItem::quit:
            return {"quit", "Avsluta", "<Control>q"};
        case StandardItem::undo:
            return {"undo", "Ångra", "<Control>z"};
        case StandardItem::redo:
            return {"redo", "Gör om", "<Control><Shift>z"};
        case StandardItem::cut:
            return {"cut", "Klipp ut", "<Control>x"};
        case StandardItem::copy:
            return {"copy", "Kopiera", "<Control>c"};
        case StandardItem::paste:
            return {"paste", "Klistra in", "<Control>v"};
        case StandardItem::select_all:
            return {"select-all", "Markera allt", "<Control>a"};
        case StandardItem::none:
            break;
    }
    return {"", "", ""};
}

// A linear search back through look_of; the page-event and zoom action names match no standard
// item and give none.
StandardItem standard_item_named(std::string_view action) {
    for (const StandardItem item : kStandardItems) {
        if (action == look_of(item).action) return item;
    }
    return StandardItem::none;
}

// Standard actions take no parameter, so the item is recovered from the action's own name, e.g.
// "redo" gives StandardItem::redo.
void on_standard_action(GSimpleAction* action, GVariant*, gpointer data) {
    const auto* actions = static_cast<MenuActions*>(data);
    const StandardItem item = standard_item_named(g_action_get_name(G_ACTION(action)));
    if (item != StandardItem::none && actions->on_standard) actions->on_standard(item);
}

void on_page_event_action(GSimpleAction*, GVariant* event, gpointer data) {
    const auto* actions = static_cast<MenuActions*>(data);
    if (actions->on_page_event) actions->on_page_event(g_variant_get_string(event, nullptr));
}

void on_zoom_action(GSimpleAction*, GVariant* target, gpointer data) {
    const auto* actions = static_cast<MenuActions*>(data);
    const std::string_view name = g_variant_get_string(target, nullptr);
    for (const ZoomTarget& zoom : kZoomTargets) {
        // For example, target "out" calls on_zoom(ZoomStep::out), while a target not in the table
        // calls nothing.
        if (name == zoom.target && actions->on_zoom) actions->on_zoom(zoom.step);
    }
}

void add_actions(GtkApplication* application, MenuActions* actions) {
    std::vector<GActionEntry> entries;
    for (const StandardItem item : kStandardItems) {
        entries.push_back(
            {look_of(item).action, on_standard_action, nullptr, nullptr, nullptr, {}});
    }
    // Type "s" means activation must carry a string; the part after "::" in the detailed name that
    // look_of builds supplies it.
    entries.push_back({kPageEventAction, on_page_event_action, "s", nullptr, nullptr, {}});
    entries.push_back({kZoomAction, on_zoom_action, "s", nullptr, nullptr, {}});
    // The same MenuActions pointer becomes user data for every entry, so every handler reads the
    // one heap copy kept by install_menu.
    g_action_map_add_action_entries(G_ACTION_MAP(application), entries.data(),
                                    static_cast<gint>(entries.size()), actions);
}

struct ItemLook {
    std::string action;  // detailed: "app.quit", "app.page-event::print"
    std::string label;
    std::vector<std::string> accelerators;  // the one shown first
};

std::vector<std::string> accelerators_of(const MenuItem& item) {
    std::vector<std::string> keys;
    // The item's main key goes first, so it is the one the menu shows; an empty one is left out
    // and the extra keys still count.
    if (!item.accelerator.empty()) keys.push_back(item.accelerator);
    keys.insert(keys.end(), item.more_accelerators.begin(), item.more_accelerators.end());
    return keys;
}

// Nothing for an item of ours that sends no page event.
std::optional<ItemLook> look_of(const MenuItem& item) {
    if (item.standard != StandardItem::none) {
        const StandardLook look = look_of(item.standard);
        std::vector<std::string> keys;
        // An empty accelerator, as for about, means the action gets no key at all.
        if (*look.accelerator != '\0') keys.emplace_back(look.accelerator);
        return ItemLook{std::string("app.") + look.action, look.label, std::move(keys)};
    }
    if (const auto step = zoom_step_for_menu_item(item.id)) {
        return ItemLook{std::string("app.") + kZoomAction + "::" + target_of(*step), item.label,
                        accelerators_of(item)};
    }
    const auto event = event_for_menu_item(item.id);
    // The caller treats this nothing like a separator, so such an item also ends the current
    // section.
    if (!event) return std::nullopt;
    return ItemLook{std::string("app.") + kPageEventAction + "::" + std::string(*event), item.label,
                    accelerators_of(item)};
}

// Separators become the menu model's sections.
GMenu* submenu_model(GtkApplication* application, const Submenu& submenu) {
    GMenu* menu = g_menu_new();
    GObjectPtr<GMenu> section(g_menu_new());
    auto close_section = [&] {
        // Empty sections are dropped, so a separator at the start or end, or two in a row, adds no
        // blank section.
        if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
            g_menu_append_section(menu, nullptr, G_MENU_MODEL(section.get()));
        }
        section.reset(g_menu_new());
    };
    for (const MenuItem& item : submenu.items) {
        const auto look = item.separator ? std::nullopt : look_of(item);
        if (!look) {
            close_section();
            continue;
        }
        g_menu_append(section.get(), look->label.c_str(), look->action.c_str());
        if (!look->accelerators.empty()) {
            std::vector<const char*> accelerators;
            for (const std::string& key : look->accelerators) accelerators.push_back(key.c_str());
            // GTK expects the key list to end with a null pointer; the pointers refer to strings
            // in look, which stay alive through the call.
            accelerators.push_back(nullptr);
            gtk_application_set_accels_for_action(application, look->action.c_str(),
                                                  accelerators.data());
        }
    }
    close_section();
    return menu;
}

}  // namespace

GtkWidget* install_menu(GtkApplication* application, MenuActions actions) {
    // The actions belong to the application for the rest of its life.
    auto* kept = new MenuActions(std::move(actions));
    // The destroy callback frees the MenuActions when the application drops this data, so the
    // pointer handed to the actions stays valid until then.
    g_object_set_data_full(G_OBJECT(application), "slantfors-menu-actions", kept,
                           [](gpointer data) { delete static_cast<MenuActions*>(data); });
    add_actions(application, kept);
    GObjectPtr<GMenu> bar(g_menu_new());
    for (const Submenu& submenu : application_menu()) {
        GObjectPtr<GMenu> menu(submenu_model(application, submenu));
        g_menu_append_submenu(bar.get(), submenu.title.c_str(), G_MENU_MODEL(menu.get()));
    }
    return gtk_menu_bar_new_from_model(G_MENU_MODEL(bar.get()));
}

}  // namespace slantfors
