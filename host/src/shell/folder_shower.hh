#pragma once
// A folder shown in the desktop's file manager: whatever application the
// desktop has as the default for folders, started on this display.

#include <filesystem>

#include "app/result.hh"

namespace slantfors {

// Fails with GIO's own text when no application takes folders or it cannot start.
Status show_folder_in_file_manager(const std::filesystem::path& folder);

}  // namespace slantfors
