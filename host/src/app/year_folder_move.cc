#include "app/year_folder_move.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>

#include "app/atomic_write.hh"
#include "app/file_io.hh"
#include "app/folder_listing.hh"
#include "app/os_error.hh"
#include "app/paths.hh"
#include "app/seen_year_files.hh"
#include "app/year_folder.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using Copied = Result<CopiedYears>;

// One year file on its way: its bytes as read, and whether `to` has them already.
struct YearCopy {
    std::uint32_t year = 0;
    std::string name;
    RegularFile source;
    bool there_already = false;
};

std::string reason_of(const std::string& error) {
    if (error == kNotRegularFileText || error == kNotAFileText) return std::string(kNotAFileText);
    return swedish_os_error_text(error);
}

std::string differs_text(const std::string& name, const fs::path& to) {
    return name + " finns redan i " + to.string() + " med annat innehåll; inga årsfiler kopierades";
}

bool same_folder(const fs::path& a, const fs::path& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

Status folder_is_there(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return Status::failure(missing_year_folder_text(folder.string()));
    }
    if (!S_ISDIR(info.st_mode)) {
        return Status::failure(year_folder_not_a_folder_text(folder.string()));
    }
    return ok_status();
}

Result<std::vector<std::uint32_t>> years_in(const fs::path& folder) {
    using Years = Result<std::vector<std::uint32_t>>;
    FolderListing listing(folder);
    if (listing.get() == nullptr) {
        return Years::failure("årsmappen " + folder.string() +
                              " kunde inte läsas: " + reason_of(last_os_error_text()));
    }
    std::vector<std::uint32_t> years;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (const auto year = year_of_file_name(entry->d_name)) years.push_back(*year);
    }
    std::sort(years.begin(), years.end());
    return Years::success(std::move(years));
}

// Reads the year's file and looks at what `to` holds under its name. Nothing
// is written yet, so a refusal here leaves both folders as they were.
Result<YearCopy> plan_copy(std::uint32_t year, const fs::path& from, const fs::path& to) {
    YearCopy copy{year, year_file_name(year), {}, false};
    auto source = read_regular_file(from / copy.name);
    if (!source.ok()) {
        return Result<YearCopy>::failure(copy.name +
                                         " kunde inte läsas: " + reason_of(source.error()));
    }
    copy.source = std::move(source.value());
    struct stat info {};
    if (::lstat((to / copy.name).c_str(), &info) == 0) {
        const auto present = read_regular_file(to / copy.name);
        if (!present.ok() || present.value().bytes != copy.source.bytes) {
            return Result<YearCopy>::failure(differs_text(copy.name, to));
        }
        copy.there_already = true;
    }
    return Result<YearCopy>::success(std::move(copy));
}

// Under a name nothing has yet: what another program put there since it was
// looked at is never replaced.
Status write_copy(const YearCopy& copy, const fs::path& to) {
    const auto written =
        write_new_file_atomically(to / copy.name, copy.source.bytes, copy.source.permissions);
    if (!written.ok()) {
        return Status::failure(copy.name + " kunde inte kopieras: " + reason_of(written.error()));
    }
    if (!written.value()) return Status::failure(differs_text(copy.name, to));
    return ok_status();
}

// Read back from the disk, as the next load will read it.
Status check_copy(const YearCopy& copy, const fs::path& to) {
    const auto landed = read_regular_file(to / copy.name);
    if (!landed.ok() || landed.value().bytes != copy.source.bytes) {
        return Status::failure("kopian av " + copy.name + " i " + to.string() +
                               " blev inte lik originalet");
    }
    return ok_status();
}

// Only copies this move made go; what was in `to` before stays.
Copied take_back(const std::vector<fs::path>& made, const std::string& error) {
    for (const fs::path& file : made) ::unlink(file.c_str());
    return Copied::failure(error);
}

}  // namespace

std::optional<std::uint32_t> year_of_file_name(std::string_view name) {
    if (!name.starts_with(kYearFilePrefix) || !name.ends_with(kYearFileSuffix)) return std::nullopt;
    const std::string_view digits = name.substr(
        kYearFilePrefix.size(), name.size() - kYearFilePrefix.size() - kYearFileSuffix.size());
    std::uint32_t year = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), year);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Leading zeros make a name the app never writes for the year.
    if (year_file_name(year) != name) return std::nullopt;
    return year;
}

Result<CopiedYears> copy_year_files(const fs::path& from, const fs::path& to) {
    if (auto there = folder_is_there(to); !there.ok()) return Copied::failure(there.error());
    if (same_folder(from, to)) {
        return Copied::failure("årsfilerna ligger redan i " + to.string());
    }
    const auto years = years_in(from);
    if (!years.ok()) return Copied::failure(years.error());

    std::vector<YearCopy> copies;
    for (const std::uint32_t year : years.value()) {
        auto copy = plan_copy(year, from, to);
        if (!copy.ok()) return Copied::failure(copy.error());
        copies.push_back(std::move(copy.value()));
    }

    std::vector<fs::path> made;
    for (const YearCopy& copy : copies) {
        if (copy.there_already) continue;
        if (auto written = write_copy(copy, to); !written.ok()) {
            return take_back(made, written.error());
        }
        made.push_back(to / copy.name);
        if (auto checked = check_copy(copy, to); !checked.ok()) {
            return take_back(made, checked.error());
        }
    }
    // Each holds the bytes of the year the page saw, whoever wrote them.
    for (const YearCopy& copy : copies) seen_year_files().note_as_is(to / copy.name);
    return Copied::success(CopiedYears{years.value(), from});
}

Result<CopiedYears> copy_years_to_folder(std::string_view to) {
    // The system would cut a path at a NUL and name another folder.
    if (to.find('\0') != std::string_view::npos) {
        return Copied::failure(missing_year_folder_text(to));
    }
    const auto from = year_dir();
    if (!from.ok()) return Copied::failure(from.error());
    return copy_year_files(from.value(), fs::path(std::string(to)));
}

}  // namespace slantfors
