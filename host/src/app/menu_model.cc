/*
 * Describes the menu bar as data and maps its item ids to actions. application_menu gives submenus
 * of standard items, separators and custom items with an id, a Swedish label and accelerators;
 * event_for_menu_item and zoom_step_for_menu_item turn a custom id into an event name or a zoom
 * step. Each custom id in the menu is answered by exactly one of the two lookups, so a caller
 * tries both, and an id added to the menu does nothing until a lookup answers it.
 */
#include "app/menu_model.hh"

namespace slantfors {
namespace {

// Designated initializers leave every other field of MenuItem at its default, so only the standard
// item is set.
MenuItem standard(StandardItem item) { return MenuItem{.standard = item}; }
MenuItem separator() { return MenuItem{.separator = true}; }

}  // namespace

// Hide, Hide Others, Show All and Services have no meaning on this desktop, so the
// first submenu keeps only About, the settings, printing and export, and Quit.
std::vector<Submenu> application_menu() {
    // Each of the extra accelerators is an alternative key, such as the keypad plus for zooming
    // in.
    return {
        {"Slantfors",
         {standard(StandardItem::about), separator(),
          MenuItem{.id = "preferences", .label = "Inställningar…", .accelerator = "<Control>comma"},
          separator(), MenuItem{.id = "print", .label = "Skriv ut…", .accelerator = "<Control>p"},
          MenuItem{
              .id = "export-year", .label = "Exportera år…", .accelerator = "<Control><Shift>e"},
          separator(), standard(StandardItem::quit)}},
        {"Redigera",
         {standard(StandardItem::undo), standard(StandardItem::redo), separator(),
          standard(StandardItem::cut), standard(StandardItem::copy), standard(StandardItem::paste),
          standard(StandardItem::select_all)}},
        {"Visa",
         {MenuItem{.id = "zoom-in",
                   .label = "Zooma in",
                   .accelerator = "<Control>plus",
                   .more_accelerators = {"<Control>equal", "<Control>KP_Add"}},
          MenuItem{.id = "zoom-out",
                   .label = "Zooma ut",
                   .accelerator = "<Control>minus",
                   .more_accelerators = {"<Control>KP_Subtract"}},
          MenuItem{.id = "zoom-normal",
                   .label = "Normal storlek",
                   .accelerator = "<Control>0",
                   .more_accelerators = {"<Control>KP_0"}}}},
        {"Hjälp", {MenuItem{.id = "help-manual", .label = "Slantfors Handbok"}}},
    };
}

std::optional<std::string_view> event_for_menu_item(std::string_view id) {
    // The id and the event name differ here, while "print" and "export-year" pass through
    // unchanged.
    if (id == "preferences") return "open-settings";
    if (id == "help-manual") return "open-help";
    if (id == "print") return "print";
    if (id == "export-year") return "export-year";
    return std::nullopt;
}

// Answers nothing for the ids that event_for_menu_item handles, and for any unknown id.
std::optional<ZoomStep> zoom_step_for_menu_item(std::string_view id) {
    if (id == "zoom-in") return ZoomStep::in;
    if (id == "zoom-out") return ZoomStep::out;
    if (id == "zoom-normal") return ZoomStep::normal;
    return std::nullopt;
}

}  // namespace slantfors
