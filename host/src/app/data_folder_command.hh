#pragma once
// "Öppna datamappen" in the settings: the data folder shown in the desktop's
// file manager, so that the user can find the files without knowing where this
// system keeps them. Showing it is the shell's business; it hands over how at start.

#include <filesystem>
#include <functional>
#include <string_view>

#include "app/command_arguments.hh"
#include "app/command_outcome.hh"
#include "app/result.hh"

namespace slantfors {

inline constexpr std::string_view kCannotShowFoldersText = "mappar kan inte visas här";

using FolderShower = std::function<Status(const std::filesystem::path& folder)>;

// Until one is set (in tests, say), the command fails with kCannotShowFoldersText.
void set_folder_shower(FolderShower show);

// Answers {folder} once the file manager was asked to show it.
CommandOutcome run_open_data_folder(const CheckedArguments& args);

}  // namespace slantfors
