#include "app/data_move.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "app/atomic_write.hh"
#include "app/data_move_journal.hh"
#include "app/entry_snapshot.hh"
#include "app/file_io.hh"
#include "app/folder_listing.hh"
#include "app/os_error.hh"
#include "app/paths.hh"
#include "app/restore_journal.hh"
#include "app/set_aside.hh"
#include "app/settings_moved_along.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using Copies = std::vector<PlannedCopy>;

std::string reason_of(const std::string& error) {
    if (error == kNotRegularFileText || error == kNotAFileText) return std::string(kNotAFileText);
    return swedish_os_error_text(error);
}

bool exists_here(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool is_folder(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool same_folder(const fs::path& a, const fs::path& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The settings file and what was set aside or left of it (its unreadable
// copies, a write cut off) belong in the configuration folder.
bool belongs_with_settings(const fs::path& relative) {
    if (std::distance(relative.begin(), relative.end()) != 1) return false;
    const std::string name = relative.string();
    const std::string settings(kSettingsFileName);
    return name == settings || name.starts_with(settings + ".") ||
           name.starts_with("." + settings + ".");
}

struct OldFolder {
    std::vector<fs::path> entries;  // everything but folders, sorted
    std::vector<fs::path> folders;  // the folder itself first, each above those in it
};

Result<OldFolder> list_old_folder(const fs::path& from) {
    OldFolder old;
    old.folders.push_back(from);
    for (std::size_t i = 0; i < old.folders.size(); ++i) {
        const fs::path folder = old.folders[i];
        FolderListing listing(folder);
        if (listing.get() == nullptr) {
            return Result<OldFolder>::failure("mappen " + folder.string() + " kunde inte läsas: " +
                                              reason_of(last_os_error_text()));
        }
        while (const dirent* entry = ::readdir(listing.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            const fs::path path = folder / std::string(name);
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                old.folders.push_back(path);
            } else {
                old.entries.push_back(path);
            }
        }
    }
    std::sort(old.entries.begin(), old.entries.end());
    return Result<OldFolder>::success(std::move(old));
}

class Mover {
  public:
    Mover(DataMove& move, std::chrono::system_clock::time_point now, const AfterMoveStep& after)
        : m_move(move), m_now(now), m_after(after) {}

    bool stopped() const { return m_stopped; }

    // Ends or takes back a move a crash cut off. False when old entries are
    // left that only the next start can remove.
    bool recover();
    void move_what_is_left();

  private:
    fs::path journal_file() const { return m_move.to / std::string(kDataMoveJournalName); }
    Result<EntrySnapshot> carried(const fs::path& source) const;
    bool copy_matches(const PlannedCopy& copy) const;
    Status old_folder_can_change(const OldFolder& old) const;
    fs::path kept_name_beside(const fs::path& target, const std::set<fs::path>& taken) const;
    Result<Copies> plan(const OldFolder& old) const;
    Status make_copies(const Copies& copies, std::vector<fs::path>& made);
    Status write_journal(DataMoveJournal::Phase phase, const Copies& copies) const;
    std::string remove_old_entries(const Copies& copies);
    void remove_empty_folders(const OldFolder& old) const;
    void count_moved(const Copies& copies);
    void fail(std::string problem);

    DataMove& m_move;
    std::chrono::system_clock::time_point m_now;
    const AfterMoveStep& m_after;
    bool m_stopped = false;
};

// The entry as its copy must be: the settings file names a folder that moves
// along where it went.
Result<EntrySnapshot> Mover::carried(const fs::path& source) const {
    auto snapshot = snapshot_entry(source);
    if (snapshot.ok() && snapshot.value().type == S_IFREG &&
        source == m_move.from / std::string(kSettingsFileName)) {
        if (auto text = settings_moved_along(snapshot.value().bytes, m_move.from, m_move.to)) {
            snapshot.value().bytes = std::move(*text);
        }
    }
    return snapshot;
}

bool Mover::copy_matches(const PlannedCopy& copy) const {
    const auto source = carried(copy.source);
    const auto target = snapshot_entry(copy.target);
    return source.ok() && target.ok() && same_content(source.value(), target.value());
}

// Checked before anything is written, so that a folder whose entries could be
// copied but never removed moves nothing.
Status Mover::old_folder_can_change(const OldFolder& old) const {
    std::set<fs::path> holding;
    for (const fs::path& entry : old.entries) holding.insert(entry.parent_path());
    for (std::size_t i = 1; i < old.folders.size(); ++i) {
        holding.insert(old.folders[i].parent_path());
    }
    for (const fs::path& folder : holding) {
        if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            return Status::failure("mappen " + folder.string() +
                                   " kan inte ändras: " + reason_of(last_os_error_text()));
        }
    }
    return ok_status();
}

fs::path Mover::kept_name_beside(const fs::path& target, const std::set<fs::path>& taken) const {
    const std::string base =
        target.filename().string() + std::string(kKeptBesideMark) + utc_timestamp(m_now);
    fs::path kept = target.parent_path() / base;
    for (unsigned n = 1; exists_here(kept) || taken.contains(kept); ++n) {
        kept = target.parent_path() / (base + "-" + std::to_string(n));
    }
    return kept;
}

Result<Copies> Mover::plan(const OldFolder& old) const {
    Copies copies;
    std::set<fs::path> taken;
    for (const fs::path& source : old.entries) {
        const fs::path relative = source.lexically_relative(m_move.from);
        PlannedCopy copy{
            source, (belongs_with_settings(relative) ? m_move.settings_to : m_move.to) / relative,
            PlannedCopy::How::write};
        if (exists_here(copy.target)) {
            const auto entry = carried(source);
            if (!entry.ok()) {
                return Result<Copies>::failure(source.string() +
                                               " kunde inte läsas: " + reason_of(entry.error()));
            }
            const auto present = snapshot_entry(copy.target);
            if (present.ok() && same_content(present.value(), entry.value())) {
                copy.how = PlannedCopy::How::there;
            } else {
                copy.target = kept_name_beside(copy.target, taken);
                copy.how = PlannedCopy::How::kept;
            }
        }
        taken.insert(copy.target);
        copies.push_back(std::move(copy));
    }
    return Result<Copies>::success(std::move(copies));
}

Status Mover::make_copies(const Copies& copies, std::vector<fs::path>& made) {
    std::size_t done = 0;
    for (const PlannedCopy& copy : copies) {
        if (copy.how == PlannedCopy::How::there) continue;
        const auto entry = carried(copy.source);
        if (!entry.ok()) {
            return Status::failure(copy.source.string() +
                                   " kunde inte läsas: " + reason_of(entry.error()));
        }
        create_folders(copy.target.parent_path());
        const auto written = make_entry(copy.target, entry.value());
        if (!written.ok()) {
            return Status::failure(copy.source.string() + " kunde inte kopieras till " +
                                   copy.target.string() + ": " + reason_of(written.error()));
        }
        // Made by someone else since the plan: never replaced, and never taken back.
        if (!written.value()) return Status::failure(copy.target.string() + " fanns redan");
        made.push_back(copy.target);
        // Read back from the disk, as the next start will read it.
        const auto landed = snapshot_entry(copy.target);
        if (!landed.ok() || !same_content(landed.value(), entry.value())) {
            return Status::failure("kopian av " + copy.source.string() +
                                   " blev inte lik originalet");
        }
        if (m_after && !m_after(MoveStep::copied, ++done)) {
            m_stopped = true;
            return ok_status();
        }
    }
    return ok_status();
}

Status Mover::write_journal(DataMoveJournal::Phase phase, const Copies& copies) const {
    const auto written =
        write_file_atomically(journal_file(), data_move_journal_text({phase, copies}));
    if (written.ok()) return written;
    return Status::failure("flyttens journal kunde inte skrivas i " + m_move.to.string() + ": " +
                           reason_of(written.error()));
}

// Each old entry goes only while its copy still holds what it holds; one that
// differs is left for the next pass, which puts it in beside. Answers why an
// entry could not be removed, or nothing.
std::string Mover::remove_old_entries(const Copies& copies) {
    std::string problem;
    std::size_t done = 0;
    for (const PlannedCopy& copy : copies) {
        if (exists_here(copy.source) && copy_matches(copy) && ::unlink(copy.source.c_str()) != 0) {
            const std::string error = last_os_error_text();
            if (problem.empty() && exists_here(copy.source)) {
                problem = copy.source.string() + " kunde inte tas bort: " + reason_of(error);
            }
        }
        if (m_after && !m_after(MoveStep::removed, ++done)) {
            m_stopped = true;
            return problem;
        }
    }
    return problem;
}

// Deepest first; a folder that is not empty (or not ours to remove) stays. The
// two above the old folder go only when nothing else is in them.
void Mover::remove_empty_folders(const OldFolder& old) const {
    for (auto folder = old.folders.rbegin(); folder != old.folders.rend(); ++folder) {
        ::rmdir(folder->c_str());
    }
    const fs::path application_support = m_move.from.parent_path();
    ::rmdir(application_support.c_str());
    ::rmdir(application_support.parent_path().c_str());
}

void Mover::count_moved(const Copies& copies) {
    m_move.outcome = DataMove::Outcome::moved;
    m_move.entries += copies.size();
    for (const PlannedCopy& copy : copies) {
        if (copy.source == m_move.from / std::string(kSettingsFileName)) {
            m_move.settings_moved = true;
        }
        if (copy.how == PlannedCopy::How::kept) m_move.kept.push_back(copy.target);
    }
}

void Mover::fail(std::string problem) {
    m_move.problem = std::move(problem);
    // Files moved by the journal's pass are in the new place already: this run
    // stays there, and the rest waits for the next start.
    if (m_move.outcome == DataMove::Outcome::moved) return;
    m_move.outcome = DataMove::Outcome::failed;
    stay_in_old_data_dir(true);
}

bool Mover::recover() {
    const fs::path file = journal_file();
    const auto text = read_regular_file(file);
    if (!text.ok()) {
        // None, or one that cannot be read: without it nothing can be taken
        // back, and a new pass finds every copy already in place.
        if (exists_here(file)) ::unlink(file.c_str());
        return true;
    }
    const auto journal = read_data_move_journal(text.value().bytes);
    if (!journal) {
        ::unlink(file.c_str());
        return true;
    }
    if (journal->phase == DataMoveJournal::Phase::copying) {
        // Only copies that are exactly their old entry go, and only while that
        // entry is still there: the old folder is whole again.
        for (const PlannedCopy& copy : journal->copies) {
            if (copy.how != PlannedCopy::How::there && exists_here(copy.source) &&
                copy_matches(copy)) {
                ::unlink(copy.target.c_str());
            }
        }
        ::unlink(file.c_str());
        return true;
    }
    const std::string problem = remove_old_entries(journal->copies);
    if (m_stopped) return false;
    count_moved(journal->copies);
    if (!problem.empty()) {
        m_move.problem = problem;
        return false;
    }
    ::unlink(file.c_str());
    return true;
}

void Mover::move_what_is_left() {
    if (!is_folder(m_move.from) || same_folder(m_move.from, m_move.to)) return;
    // A restore an earlier version left half-done names files in the old folder:
    // ended there first, so that what moves is all old or all restored.
    finish_interrupted_restore_in(m_move.from);
    const auto old = list_old_folder(m_move.from);
    if (!old.ok()) return fail(old.error());
    if (old.value().entries.empty()) return remove_empty_folders(old.value());
    if (auto can = old_folder_can_change(old.value()); !can.ok()) return fail(can.error());
    const auto copies = plan(old.value());
    if (!copies.ok()) return fail(copies.error());

    if (auto written = write_journal(DataMoveJournal::Phase::copying, copies.value());
        !written.ok()) {
        return fail(written.error());
    }
    std::vector<fs::path> made;
    auto copied = make_copies(copies.value(), made);
    if (m_stopped) return;
    // Every copy on the disk before the journal says the old entries may go.
    if (copied.ok()) copied = write_journal(DataMoveJournal::Phase::removing, copies.value());
    if (!copied.ok()) {
        for (const fs::path& target : made) ::unlink(target.c_str());
        ::unlink(journal_file().c_str());
        return fail(copied.error());
    }
    const std::string problem = remove_old_entries(copies.value());
    if (m_stopped) return;
    remove_empty_folders(old.value());
    count_moved(copies.value());
    if (!problem.empty()) {
        m_move.problem = problem;
        return;
    }
    ::unlink(journal_file().c_str());
}

}  // namespace

DataMove move_old_data_folder(std::chrono::system_clock::time_point now,
                              const AfterMoveStep& after_step) {
    DataMove move;
    move.from = old_data_dir();
    move.to = xdg_data_dir();
    move.settings_to = xdg_config_dir();
    Mover mover(move, now, after_step);
    if (mover.recover() && !mover.stopped()) mover.move_what_is_left();
    return move;
}

}  // namespace slantfors
