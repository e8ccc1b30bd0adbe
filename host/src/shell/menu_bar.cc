#include "shell/menu_bar.hh"

#include <memory>
#include <string>

namespace slantfors {
namespace {

struct StandardLook {
    const char* label;
    const char* accelerator;
};

// The desktop's own Swedish labels and keys for the standard items.
StandardLook look_of(StandardItem item) {
    switch (item) {
        case StandardItem::about:
            return {"Om Slantfors", ""};
        case StandardItem::quit:
            return {"Avsluta", "<Control>q"};
        case StandardItem::undo:
            return {"Ångra", "<Control>z"};
        case StandardItem::redo:
            return {"Gör om", "<Control><Shift>z"};
        case StandardItem::cut:
            return {"Klipp ut", "<Control>x"};
        case StandardItem::copy:
            return {"Kopiera", "<Control>c"};
        case StandardItem::paste:
            return {"Klistra in", "<Control>v"};
        case StandardItem::select_all:
            return {"Markera allt", "<Control>a"};
        case StandardItem::none:
            break;
    }
    return {"", ""};
}

struct Activation {
    std::shared_ptr<MenuActions> actions;
    MenuItem item;
};

void on_activate(GtkMenuItem*, gpointer data) {
    const auto* activation = static_cast<Activation*>(data);
    if (activation->item.standard != StandardItem::none) {
        if (activation->actions->on_standard)
            activation->actions->on_standard(activation->item.standard);
    } else if (activation->actions->on_item) {
        activation->actions->on_item(activation->item.id);
    }
}

void add_accelerator(GtkWidget* widget, GtkAccelGroup* group, const std::string& accelerator) {
    if (accelerator.empty()) return;
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accelerator.c_str(), &key, &modifiers);
    if (key)
        gtk_widget_add_accelerator(widget, "activate", group, key, modifiers, GTK_ACCEL_VISIBLE);
}

GtkWidget* build_item(const MenuItem& item, GtkAccelGroup* group,
                      const std::shared_ptr<MenuActions>& actions) {
    if (item.separator) return gtk_separator_menu_item_new();
    const bool standard = item.standard != StandardItem::none;
    const StandardLook look = look_of(item.standard);
    GtkWidget* widget = gtk_menu_item_new_with_label(standard ? look.label : item.label.c_str());
    add_accelerator(widget, group, standard ? look.accelerator : item.accelerator);
    g_signal_connect_data(
        widget, "activate", G_CALLBACK(on_activate), new Activation{actions, item},
        [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags{});
    return widget;
}

}  // namespace

GtkWidget* build_menu_bar(GtkAccelGroup* accel_group, MenuActions actions) {
    auto shared = std::make_shared<MenuActions>(std::move(actions));
    GtkWidget* bar = gtk_menu_bar_new();
    for (const Submenu& submenu : application_menu()) {
        GtkWidget* menu = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(menu), accel_group);
        for (const MenuItem& item : submenu.items) {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_item(item, accel_group, shared));
        }
        GtkWidget* title = gtk_menu_item_new_with_label(submenu.title.c_str());
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
    }
    return bar;
}

}  // namespace slantfors
