#pragma once
// Moving the year files to another folder, for example into one that a sync
// engine shares with a second computer. Every year file is copied and checked
// byte for byte before the page may name the new folder in the settings; until
// then the years are read and written where they were. The old files stay
// where they are: should the new folder lose a file, its original is still there.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "app/result.hh"

namespace slantfors {

struct CopiedYears {
    std::vector<std::uint32_t> years;  // ascending, those found in `to` already among them
    std::filesystem::path from;
};

// The year a name stands for when it is exactly a year file's name
// ("slantfors-2026.json"); nothing for a copy of that shape made by hand or by
// a sync engine ("slantfors-2026 (1).json", "slantfors-02026.json").
std::optional<std::uint32_t> year_of_file_name(std::string_view name);

// Copies every year file of `from` into the folder `to`, which must be there.
// All or none: a year file already in `to` with other bytes is never
// replaced, and refuses the whole copy before anything is written; a write or
// a check that fails takes back the copies made so far. Fails with a Swedish
// text naming the file and why.
Result<CopiedYears> copy_year_files(const std::filesystem::path& from,
                                    const std::filesystem::path& to);

// The same from the year folder as the settings file names it now.
Result<CopiedYears> copy_years_to_folder(std::string_view to);

}  // namespace slantfors
