#pragma once
// Temporary files left by writes that were cut off (a crash, a kill, a power cut
// mid-save). The file they were meant to replace is whole, so they are only clutter,
// and in a backup folder on a small stick clutter fills the stick.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace slantfors {

// ".<name>.tmp-<six of a-z 0-9>", exactly what our atomic writes create; never
// anything a user or another program would name so.
bool is_our_temporary_name(std::string_view name);

// Removes our temporary files (regular files only, links left alone) from
// `folder` whose last change is at least `min_age` before `now`, and answers how
// many went. A folder that cannot be listed is left as it is.
std::size_t remove_stale_temporaries(const std::filesystem::path& folder,
                                     std::chrono::system_clock::duration min_age,
                                     std::chrono::system_clock::time_point now);

// Another machine may be saving into a shared backup folder right now; a write
// takes far less than this.
inline constexpr std::chrono::minutes kBackupTemporaryMinAge{10};

// At start, holding the instance lock: every one of ours in the data and the
// configuration folder, where only this process writes, and the old ones in the
// year folder and the backup folder the settings file names (never made here if
// missing).
void remove_stale_temporaries_at_start(std::chrono::system_clock::time_point now);

}  // namespace slantfors
