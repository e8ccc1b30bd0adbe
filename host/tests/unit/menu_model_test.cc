/*
 * These tests check the menu that application_menu() builds: four submenus in a fixed order, the
 * order, labels and accelerators of their items, and how item ids map to page events and zoom
 * steps. Each test calls application_menu() again and reaches a submenu by its position, so
 * reordering the submenus breaks every test. FourSubmenusInOrder pins that order by title.
 * event_for_menu_item and zoom_step_for_menu_item look items up only by id, so an id in the menu
 * has to match the id those functions recognise.
 */
#include "app/menu_model.hh"

#include <gtest/gtest.h>

namespace slantfors {
namespace {

TEST(MenuModel, FourSubmenusInOrder) {
    const auto menu = application_menu();
    // ASSERT rather than EXPECT, so the indexing below never reads past the end of a shorter menu.
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].title, "Slantfors");
    EXPECT_EQ(menu[1].title, "Redigera");
    EXPECT_EQ(menu[2].title, "Visa");
    EXPECT_EQ(menu[3].title, "Hjälp");
}

TEST(MenuModel, ViewMenuZoomsWithItsKeys) {
    // One row per view item, in menu order. The more list is compared as a whole vector, so both
    // the order and the number of extra accelerators count.
    struct Case {
        const char* id;
        const char* label;
        const char* accelerator;
        std::vector<std::string> more;
        ZoomStep step;
    };
    // Index 2 is the submenu titled "Visa" in the first test.
    const auto items = application_menu()[2].items;
    const Case cases[] = {
        {"zoom-in",
         "Zooma in",
         "<Control>plus",
         {"<Control>equal", "<Control>KP_Add"},
         ZoomStep::in},
        {"zoom-out", "Zooma ut", "<Control>minus", {"<Control>KP_Subtract"}, ZoomStep::out},
        {"zoom-normal", "Normal storlek", "<Control>0", {"<Control>KP_0"}, ZoomStep::normal},
    };
    // Stops the test before cases[i] could be read past its three rows if the menu grows or
    // shrinks.
    ASSERT_EQ(items.size(), std::size(cases));
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, cases[i].id);
        EXPECT_EQ(items[i].label, cases[i].label);
        EXPECT_EQ(items[i].accelerator, cases[i].accelerator);
        EXPECT_EQ(items[i].more_accelerators, cases[i].more);
        // Each zoom item maps to its own step, and the next check shows it sends no page event:
        // zooming stays in the host.
        EXPECT_EQ(zoom_step_for_menu_item(items[i].id), cases[i].step);
        // The host zooms; the page only hears the level that results.
        EXPECT_FALSE(event_for_menu_item(items[i].id).has_value());
    }
    // An id outside the view menu gives no zoom step.
    EXPECT_FALSE(zoom_step_for_menu_item("print").has_value());
}

TEST(MenuModel, SettingsSitBetweenSeparatorsWithControlComma) {
    const auto items = application_menu()[0].items;
    // At least four items are needed because indices 0 to 3 are read; the last item is then
    // checked separately through back().
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0].standard, StandardItem::about);
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[2].id, "preferences");
    EXPECT_EQ(items[2].label, "Inställningar…");
    EXPECT_EQ(items[2].accelerator, "<Control>comma");
    EXPECT_TRUE(items[3].separator);
    EXPECT_EQ(items.back().standard, StandardItem::quit);
}

// Services, Hide, Hide Others and Show All belong to macOS; on Linux the first
// submenu is About, the settings, printing and export, and Quit, and nothing else.
TEST(MenuModel, FirstSubmenuHoldsNoMacOnlyItems) {
    const auto menu = application_menu();
    std::vector<std::string> shape;
    // Reduces the submenu to one word per item: "-" for a separator, about and quit by their
    // standard kind, and every other item by its id.
    for (const auto& item : menu[0].items) {
        if (item.separator) {
            shape.push_back("-");
        } else if (item.standard == StandardItem::about) {
            shape.push_back("about");
        } else if (item.standard == StandardItem::quit) {
            shape.push_back("quit");
        } else {
            // A standard item without an id still appears in the shape, so any extra platform item
            // makes the comparison fail.
            shape.push_back(item.id.empty() ? "other standard item" : item.id);
        }
    }
    EXPECT_EQ(shape, (std::vector<std::string>{"about", "-", "preferences", "-", "print",
                                               "export-year", "-", "quit"}));
}

TEST(MenuModel, PrintAndExportHaveTheirLabelsAndKeys) {
    struct Case {
        std::size_t index;
        const char* id;
        const char* label;
        const char* accelerator;
    };
    const auto items = application_menu()[0].items;
    // Indices 4 and 5 follow the shape in the test above: about, -, preferences, -, print,
    // export-year.
    for (const Case& c : {Case{4, "print", "Skriv ut…", "<Control>p"},
                          Case{5, "export-year", "Exportera år…", "<Control><Shift>e"}}) {
        ASSERT_LT(c.index, items.size());
        EXPECT_EQ(items[c.index].id, c.id);
        EXPECT_EQ(items[c.index].label, c.label);
        EXPECT_EQ(items[c.index].accelerator, c.accelerator);
    }
}

TEST(MenuModel, EditingItemsInPlatformOrder) {
    std::vector<StandardItem> kinds;
    const auto menu = application_menu();
    // Separators are skipped, so this test fixes only the order of the editing kinds and not where
    // separators fall.
    for (const auto& item : menu[1].items) {
        if (!item.separator) kinds.push_back(item.standard);
    }
    EXPECT_EQ(kinds, (std::vector<StandardItem>{StandardItem::undo, StandardItem::redo,
                                                StandardItem::cut, StandardItem::copy,
                                                StandardItem::paste, StandardItem::select_all}));
}

TEST(MenuModel, HandbookHasNoShortcut) {
    const auto items = application_menu()[3].items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, "help-manual");
    EXPECT_EQ(items[0].label, "Slantfors Handbok");
    // An empty accelerator string means the item has no shortcut.
    EXPECT_TRUE(items[0].accelerator.empty());
}

TEST(MenuModel, OnlyTheApplicationItemsSendEvents) {
    // Event names need not match ids; for example, "preferences" sends "open-settings". Quit and
    // an empty id send nothing.
    EXPECT_EQ(event_for_menu_item("preferences"), "open-settings");
    EXPECT_EQ(event_for_menu_item("help-manual"), "open-help");
    EXPECT_EQ(event_for_menu_item("print"), "print");
    EXPECT_EQ(event_for_menu_item("export-year"), "export-year");
    EXPECT_FALSE(event_for_menu_item("quit").has_value());
    EXPECT_FALSE(event_for_menu_item("").has_value());
}

}  // namespace
}  // namespace slantfors
