#pragma once
// Versions before this one kept data and settings together in
// HOME/Library/Application Support/Slantfors. The first start of this one moves
// everything there to the folders this system keeps such files in (paths.hh):
// the settings file, and what was set aside of it, to the configuration folder,
// everything else to the data folder, each under its own name and sub-folder.
//
// All or nothing: every entry is copied and read back before any old one goes,
// and a journal (data_move_journal.hh) lets the next start take back a move a
// crash cut off while copying, or end one cut off while the old entries went.
// An entry whose name the new place holds already with other content never
// replaces it: it goes in beside it as "<name>.kept-<UTC time>", and the user
// is told. When the move cannot be made whole (an old folder that cannot be
// changed, a new one that takes no files), nothing moves and this run keeps
// using the old folder, as earlier versions did.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace slantfors {

inline constexpr std::string_view kKeptBesideMark = ".kept-";

struct DataMove {
    enum class Outcome {
        nothing,  // no old folder, or nothing in it
        moved,
        failed,  // nothing moved; the old folder is as it was, and this run stays there
    };
    Outcome outcome = Outcome::nothing;
    std::filesystem::path from;               // the old folder
    std::filesystem::path to;                 // the data folder
    std::filesystem::path settings_to;        // the configuration folder
    std::size_t entries = 0;                  // how many were moved
    bool settings_moved = false;              // the settings file among them
    std::vector<std::filesystem::path> kept;  // old entries put beside a different one
    // Failed: why nothing moved. Moved: why old entries (whose copies are in
    // place) are still in the old folder; the next start tries again.
    std::string problem;
};

// For tests: called after each copy is made and after each old entry is
// removed, with the number done so far; answering false stops the move there,
// leaving everything as a crash at that moment would.
enum class MoveStep { copied, removed };
using AfterMoveStep = std::function<bool(MoveStep, std::size_t done)>;

// At start, holding the instance lock, before anything reads or writes the data
// or the settings. A failure makes this run stay in the old folder
// (stay_in_old_data_dir).
DataMove move_old_data_folder(std::chrono::system_clock::time_point now,
                              const AfterMoveStep& after_step = {});

}  // namespace slantfors
