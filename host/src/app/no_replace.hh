#pragma once
// Putting a file under a name that must be new: set-aside and kept copies are
// the user's last good versions, so a second one on the same second gets "-1",
// "-2", … instead of taking the first one's place.

#include <filesystem>
#include <functional>
#include <string>

#include "app/result.hh"

namespace slantfors {

// Renames `from` to `to` unless something (a dangling link included) already has
// the name `to`. Answers false, touching nothing, when the name is taken.
Result<bool> rename_without_replacing(const std::filesystem::path& from,
                                      const std::filesystem::path& to);

// Answers true once the thing is in place, false when the name is taken.
using PlaceUnder = std::function<Result<bool>(const std::filesystem::path&)>;

// Tries `folder/base`, then `folder/base-1`, `folder/base-2`, … and answers the
// first path where `place` succeeded. Stops at the first failure of another kind.
Result<std::filesystem::path> place_under_new_name(const std::filesystem::path& folder,
                                                   const std::string& base,
                                                   const PlaceUnder& place);

}  // namespace slantfors
