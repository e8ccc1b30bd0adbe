#pragma once
// A whole-backup restore replaces several year files, and a crash between two
// of its renames would leave the data folder with years of two machines. Before
// the first rename the restore keeps every file it replaces beside itself and
// writes a journal of what it is about to do; the next start reads a journal it
// finds and ends the restore one way or the other.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/atomic_write.hh"
#include "app/result.hh"

namespace slantfors {

// ".restore-journal" in the data folder: hidden, never of a year file's shape
// nor a temporary file's, so nothing else there picks it up or removes it.
inline constexpr std::string_view kRestoreJournalName = ".restore-journal";
// A file being replaced is kept as ".<name>.restore-kept" beside itself.
inline constexpr std::string_view kKeptBeforeRestoreMark = ".restore-kept";

// One planned rename: the prepared new file, the file it replaces, and where
// the replaced file is kept (none when there was nothing to replace).
struct PlannedRename {
    std::filesystem::path prepared;
    std::filesystem::path target;
    std::optional<std::filesystem::path> kept;
};

// For tests: called after each rename with the number done so far; answering
// false stops the restore there, leaving everything as a crash at that moment
// would.
using AfterRename = std::function<bool(std::size_t renamed)>;

// Keeps the originals, writes the journal, renames every prepared file into
// place and then removes the kept originals and the journal. A failure before
// the first rename takes everything back and changes no year file; a failure
// after it is finished at the next start, like a crash.
Status place_all_or_nothing(const std::vector<PreparedFile>& files,
                            const AfterRename& after_rename = {});

// At start, holding the instance lock and before temporary files are
// cleared away: finishes a restore the journal says was under way when every
// new file is still there, or else puts every kept original back. Either way
// the data folder ends all old or all new, and the journal and what it kept are
// gone. Answers what was done, for the log: nothing when there was no journal.
std::optional<std::string> finish_interrupted_restore();

// The same for a journal left in `folder` (and originals kept there), by a
// version that kept its data in another folder: ended where it was, before
// its files are moved anywhere.
std::optional<std::string> finish_interrupted_restore_in(const std::filesystem::path& folder);

}  // namespace slantfors
