/*
 * Holds one process-wide folder shower that the shell sets at start, and uses it to show the data
 * folder; a shower that is not set, or one that fails, becomes a refusal.
 */
#include "app/data_folder_command.hh"

#include "app/paths.hh"

namespace slantfors {
namespace {

FolderShower& folder_shower() {
    static FolderShower show;
    return show;
}

}  // namespace

void set_folder_shower(FolderShower show) { folder_shower() = std::move(show); }

CommandOutcome run_open_data_folder(const CheckedArguments&) {
    const FolderShower& show = folder_shower();
    if (!show) return refused(std::string(kCannotShowFoldersText));
    const std::filesystem::path folder = data_dir();
    if (const auto shown = show(folder); !shown.ok()) return refused(shown.error());
    return answered({{"folder", folder.string()}});
}

}  // namespace slantfors
