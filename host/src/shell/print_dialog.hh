#pragma once
// Printing the page through WebKitGTK's print operation and the native print
// dialog, A4 landscape by default. The dialog has a tab of its own with the
// choice of the shown sheet or "Hela året".

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace slantfors {

struct PrintHooks {
    // Runs when "Hela året" was chosen, before the page is printed.
    std::function<void()> whole_year;
    // Runs once: printed (true) or cancelled (false), or the error's text.
    std::function<void(bool printed, std::optional<std::string> error)> done;
};

void print_view(WebKitWebView* view, GtkWindow* parent, PrintHooks hooks);

}  // namespace slantfors
