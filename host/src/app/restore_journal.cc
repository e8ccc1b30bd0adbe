#include "app/restore_journal.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "app/file_io.hh"
#include "app/folder_listing.hh"
#include "app/os_error.hh"
#include "app/paths.hh"
#include "app/year_folder.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// The journal holds paths, which need not be UTF-8 (a restore copies names it
// did not choose): each field ends with a NUL, which no path contains.
constexpr std::string_view kJournalHeader = "slantfors restore journal 1\n";

fs::path journal_path() { return data_dir() / std::string(kRestoreJournalName); }

fs::path kept_path_for(const fs::path& target) {
    return target.parent_path() /
           ("." + target.filename().string() + std::string(kKeptBeforeRestoreMark));
}

bool exists_here(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool same_file(const fs::path& a, const fs::path& b) {
    struct stat first {
    }, second{};
    return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void flush_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void flush_folders_of(const std::vector<PlannedRename>& plan) {
    std::set<fs::path> folders;
    for (const PlannedRename& rename : plan) folders.insert(rename.target.parent_path());
    for (const fs::path& folder : folders) flush_folder(folder);
}

std::string journal_text(const std::vector<PlannedRename>& plan) {
    std::string text(kJournalHeader);
    for (const PlannedRename& rename : plan) {
        for (const std::string& field : {rename.prepared.string(), rename.target.string(),
                                         rename.kept ? rename.kept->string() : std::string()}) {
            text += field;
            text += '\0';
        }
    }
    return text;
}

std::optional<std::vector<PlannedRename>> read_journal(std::string_view text) {
    if (!text.starts_with(kJournalHeader)) return std::nullopt;
    text.remove_prefix(kJournalHeader.size());
    std::vector<std::string> fields;
    while (!text.empty()) {
        const auto end = text.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        fields.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (fields.size() % 3 != 0) return std::nullopt;
    std::vector<PlannedRename> plan;
    for (std::size_t i = 0; i < fields.size(); i += 3) {
        if (fields[i].empty() || fields[i + 1].empty()) return std::nullopt;
        plan.push_back(
            {fields[i], fields[i + 1],
             fields[i + 2].empty() ? std::nullopt : std::optional<fs::path>(fields[i + 2])});
    }
    return plan;
}

// A second name for the file about to be replaced; a copy where the file
// system has no hard links. Nothing to keep when there is no file yet.
Result<std::optional<fs::path>> keep_original(const fs::path& target) {
    using Kept = Result<std::optional<fs::path>>;
    if (!exists_here(target)) return Kept::success(std::nullopt);
    const fs::path kept = kept_path_for(target);
    ::unlink(kept.c_str());  // left by a restore cut off before its journal
    if (::link(target.c_str(), kept.c_str()) == 0) return Kept::success(kept);
    const auto original = read_regular_file(target);
    if (!original.ok()) return Kept::failure(original.error());
    const auto copied =
        write_file_atomically(kept, original.value().bytes, original.value().permissions);
    if (!copied.ok()) return Kept::failure(copied.error());
    return Kept::success(kept);
}

void remove_kept(const std::vector<PlannedRename>& plan) {
    for (const PlannedRename& rename : plan) {
        if (rename.kept) ::unlink(rename.kept->c_str());
    }
}

void remove_journal(const fs::path& journal) {
    ::unlink(journal.c_str());
    flush_folder(journal.parent_path());
}

// Every new file is either in place or still waiting beside its target.
bool every_new_file_is_there(const std::vector<PlannedRename>& plan) {
    for (const PlannedRename& rename : plan) {
        if (exists_here(rename.prepared)) continue;
        const bool placed =
            exists_here(rename.target) && !(rename.kept && same_file(rename.target, *rename.kept));
        if (!placed) return false;
    }
    return true;
}

void roll_forward(const std::vector<PlannedRename>& plan) {
    for (const PlannedRename& rename : plan) {
        if (exists_here(rename.prepared)) ::rename(rename.prepared.c_str(), rename.target.c_str());
    }
}

void roll_back(const std::vector<PlannedRename>& plan) {
    for (const PlannedRename& rename : plan) {
        const bool placed = !exists_here(rename.prepared);
        ::unlink(rename.prepared.c_str());
        if (rename.kept && exists_here(*rename.kept)) {
            // Two names of one file: rename would leave both.
            if (same_file(*rename.kept, rename.target)) {
                ::unlink(rename.kept->c_str());
            } else {
                ::rename(rename.kept->c_str(), rename.target.c_str());
            }
        } else if (!rename.kept && placed) {
            ::unlink(rename.target.c_str());  // there was no year file before
        }
    }
}

// Originals kept by a restore cut off before it wrote its journal: second
// names of files that were never replaced.
void remove_stray_kept_originals_in(const fs::path& folder) {
    FolderListing listing(folder);
    if (listing.get() == nullptr) return;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name.size() > 1 + kKeptBeforeRestoreMark.size() && name.starts_with('.') &&
            name.ends_with(kKeptBeforeRestoreMark)) {
            ::unlink((folder / std::string(name)).c_str());
        }
    }
}

// The restore keeps them beside the year files, wherever those live now; a
// restore from before the year folder could be named kept them in the data folder.
void remove_stray_kept_originals() {
    remove_stray_kept_originals_in(data_dir());
    if (const auto years = year_dir(); years.ok()) remove_stray_kept_originals_in(years.value());
}

}  // namespace

Status place_all_or_nothing(const std::vector<PreparedFile>& files,
                            const AfterRename& after_rename) {
    std::vector<PlannedRename> plan;
    auto give_up = [&](std::string error) {
        remove_kept(plan);
        for (const PreparedFile& file : files) discard_prepared(file);
        return Status::failure(std::move(error));
    };
    for (const PreparedFile& file : files) {
        auto kept = keep_original(file.target);
        if (!kept.ok()) return give_up(kept.error());
        plan.push_back({file.temporary, file.target, kept.value()});
    }
    if (auto written = write_file_atomically(journal_path(), journal_text(plan)); !written.ok()) {
        return give_up(written.error());
    }
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (::rename(plan[i].prepared.c_str(), plan[i].target.c_str()) != 0) {
            // Some years are new already: back to the old ones, as after a crash.
            Status failed = Status::failure(last_os_error_text());
            roll_back(plan);
            flush_folders_of(plan);
            remove_journal(journal_path());
            return failed;
        }
        if (after_rename && !after_rename(i + 1)) return ok_status();
    }
    // Every rename on the disk before the journal that could undo them goes.
    flush_folders_of(plan);
    remove_kept(plan);
    remove_journal(journal_path());
    return ok_status();
}

namespace {

// Nothing when there is no journal at `journal`.
std::optional<std::string> finish_by_journal(const fs::path& journal_file) {
    const auto journal = read_regular_file(journal_file);
    if (!journal.ok()) {
        if (exists_here(journal_file)) {
            ::unlink(journal_file.c_str());
            return "an unreadable restore journal was removed: " + journal.error();
        }
        return std::nullopt;
    }
    const auto plan = read_journal(journal.value().bytes);
    if (!plan) {
        remove_journal(journal_file);
        return std::string("a damaged restore journal was removed");
    }
    const bool forward = every_new_file_is_there(*plan);
    if (forward) {
        roll_forward(*plan);
    } else {
        roll_back(*plan);
    }
    flush_folders_of(*plan);
    remove_kept(*plan);
    remove_journal(journal_file);
    return std::string(forward ? "an interrupted restore was finished"
                               : "an interrupted restore was taken back");
}

}  // namespace

std::optional<std::string> finish_interrupted_restore() {
    auto finished = finish_by_journal(journal_path());
    if (!finished) remove_stray_kept_originals();
    return finished;
}

std::optional<std::string> finish_interrupted_restore_in(const fs::path& folder) {
    auto finished = finish_by_journal(folder / std::string(kRestoreJournalName));
    if (!finished) remove_stray_kept_originals_in(folder);
    return finished;
}

}  // namespace slantfors
