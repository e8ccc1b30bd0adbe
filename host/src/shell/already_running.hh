#pragma once
// What a second process is told when another one holds the data folder: the
// desktop did not hand its start to the running window (another login on the
// same account, or no session bus), so the user has to find that one.

#include <filesystem>

namespace slantfors {

// Says on stderr and in a dialog which data folder is in use, and waits until
// the dialog is closed.
void tell_already_running(const std::filesystem::path& data_folder);

}  // namespace slantfors
