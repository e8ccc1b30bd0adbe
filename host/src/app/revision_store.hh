#pragma once
// The revisions of each year that this computer has written or seen, kept in
// the local data folder by id, so that a merge finds the version both computers
// started from. The folder belongs to this computer and is never shared.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hh"

namespace slantfors {

// Sixteen lowercase hexadecimal digits: nothing else is ever used as a file name.
bool is_revision_id(std::string_view id);

// Where revision `id` of `year` is kept; `id` must be a revision id.
std::filesystem::path revision_file(std::uint32_t year, std::string_view id);

// Keeps `text` as revision `id` of `year`. One already kept stays as it is:
// a revision's text never changes.
Status keep_revision(std::uint32_t year, std::string_view id, std::string_view text);

// The kept text of a revision, or nothing when it is not kept.
Result<std::optional<std::string>> load_revision(std::uint32_t year, std::string_view id);

// The ids of the year's kept revisions, in no particular order.
Result<std::vector<std::string>> list_revisions(std::uint32_t year);

// Removes every kept revision of `year` whose id is not in `keep`; answers how
// many went.
Result<std::size_t> prune_revisions(std::uint32_t year, const std::set<std::string>& keep);

}  // namespace slantfors
