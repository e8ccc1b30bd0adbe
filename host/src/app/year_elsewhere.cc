#include "app/year_elsewhere.hh"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/backup_location.hh"
#include "app/file_io.hh"
#include "app/history.hh"
#include "app/paths.hh"
#include "app/revision_store.hh"
#include "app/year_arrivals.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

struct Candidate {
    fs::path file;
    std::string_view from;
    Links links = Links::refuse;
    struct timespec written {};
};

bool newer(const Candidate& a, const Candidate& b) {
    if (a.written.tv_sec != b.written.tv_sec) return a.written.tv_sec > b.written.tv_sec;
    return a.written.tv_nsec > b.written.tv_nsec;
}

// A regular file only, so that a link can never make another file of the
// computer pass for the year; the backup copy alone is followed through a
// link, as every read of it is.
void add_candidate(std::vector<Candidate>& candidates, fs::path file, std::string_view from,
                   Links links = Links::refuse) {
    struct stat info {};
    const int looked =
        links == Links::follow ? ::stat(file.c_str(), &info) : ::lstat(file.c_str(), &info);
    if (looked != 0 || !S_ISREG(info.st_mode)) return;
    candidates.push_back({std::move(file), from, links, info.st_mtim});
}

std::string utc_text(std::time_t seconds) {
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::vector<Candidate> candidates_of(std::uint32_t year) {
    std::vector<Candidate> candidates;
    if (const auto ids = list_revisions(year); ids.ok()) {
        for (const std::string& id : ids.value()) {
            add_candidate(candidates, revision_file(year, id), "revision");
        }
    }
    const auto backup = existing_backup_folder();
    if (!backup.ok()) return candidates;
    add_candidate(candidates, backup.value() / year_file_name(year), "backup", Links::follow);
    if (const auto copies = list_history(backup.value(), year); copies.ok()) {
        for (const HistoryCopy& copy : copies.value()) {
            add_candidate(candidates, history_folder(backup.value(), year) / copy.name, "history");
        }
    }
    return candidates;
}

}  // namespace

std::optional<YearFoundElsewhere> find_year_elsewhere(std::uint32_t year) {
    std::vector<Candidate> candidates = candidates_of(year);
    // Equal times keep the order above: a revision holds the year as the page
    // wrote it, the copies may be any computer's.
    std::stable_sort(candidates.begin(), candidates.end(), newer);
    for (const Candidate& candidate : candidates) {
        auto text = read_text_file(candidate.file, candidate.links);
        if (!text.ok() || !is_whole_year_text(text.value())) continue;
        return YearFoundElsewhere{std::move(text.value()), std::string(candidate.from),
                                  utc_text(candidate.written.tv_sec)};
    }
    return std::nullopt;
}

}  // namespace slantfors
