#pragma once
// The native folder chooser.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace slantfors {

// Tests answer the dialog through this variable: a path is chosen as is, an empty
// value cancels. Unset: the real dialog opens.
inline constexpr const char* kPickFolderAnswerVariable = "SLANTFORS_PICK_FOLDER_ANSWER";

using FolderChosen = std::function<void(std::optional<std::string>)>;

// Calls done with the chosen folder's full path, or nothing when cancelled.
void pick_folder(GtkWindow* parent, const std::string& title, FolderChosen done);

}  // namespace slantfors
