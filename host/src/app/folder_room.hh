#pragma once
// Whether a folder that refused a write may take one now: the disk gained space,
// or the folder became writable. Asked once a second after a failed save, so
// the page retries when the disk is mended instead of at its next timer.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace slantfors {

struct FolderRoom {
    std::uint64_t free_bytes = 0;  // for an ordinary user, as a write would find it
    bool writable = false;

    bool operator==(const FolderRoom&) const = default;
};

// Nothing when the folder cannot be looked at (an unplugged drive, say).
std::optional<FolderRoom> room_of(const std::filesystem::path& folder);

// True when `now` may take a write that `was` refused.
bool has_more_room(const FolderRoom& was, const FolderRoom& now);

}  // namespace slantfors
