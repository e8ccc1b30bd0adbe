#pragma once
// The question asked when the window closes with changes the page could not write.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace slantfors {

// The answer a value of the variable gives: true to quit, false to stay, nothing
// when the user has to be asked.
std::optional<bool> preset_unsaved_answer(const char* value);

// Asks on `parent` whether to quit although the changes are lost, and calls
// done(true) to quit or done(false) to keep the app running. "Avbryt" is the
// default, so a stray Enter keeps the changes on screen.
void ask_quit_with_unsaved_changes(GtkWindow* parent, const std::string& reason,
                                   std::function<void(bool quit)> done);

}  // namespace slantfors
