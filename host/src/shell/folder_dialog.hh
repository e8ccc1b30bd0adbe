#pragma once
// The native folder chooser.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace slantfors {

using FolderChosen = std::function<void(std::optional<std::string>)>;

// Calls done with the chosen folder's full path, or nothing when cancelled.
void pick_folder(GtkWindow* parent, const std::string& title, FolderChosen done);

}  // namespace slantfors
