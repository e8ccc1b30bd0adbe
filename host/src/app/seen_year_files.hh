#pragma once
// Each year file as the page last saw it: read by a load or taken in as news,
// or left by one of the host's own writes. A sync engine may put another
// computer's year in place a moment before the page saves; the save must then
// not write over it unseen, so it compares what is there now with what was
// seen. Only metadata is compared: a large year is never read back for it.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace slantfors {

// The refusal of a save whose year file changed since the page saw it. The
// page reads the year again (it is told of it as news) before it saves.
inline constexpr std::string_view kYearChangedText = "Årsfilen har ändrats sedan den lästes";

// Which file is at a path, and whether it was written since: any replacement
// (a rename into place gives another inode) or change in place (size, times)
// tells.
struct FileIdentity {
    bool present = false;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Nothing at the path (a link to nothing included).
inline constexpr FileIdentity kAbsentFile{};

FileIdentity identity_of(const struct stat& info);

// What is at `path` now, links followed; nothing when the system cannot tell
// (a folder above it that may not be read, say).
std::optional<FileIdentity> identity_at(const std::filesystem::path& path);

class SeenYearFiles {
  public:
    void note(const std::filesystem::path& file, const FileIdentity& identity);
    // After the host itself wrote, replaced or removed the file: what it left.
    void note_as_is(const std::filesystem::path& file);

    // Whether the file is no longer what was noted. A file never noted has no
    // such question asked of it, nor one whose state cannot be told now: the
    // write then says what is wrong.
    bool changed_since_noted(const std::filesystem::path& file) const;

  private:
    // By path: a year folder moved or named anew holds other files.
    std::map<std::filesystem::path, FileIdentity> m_seen;
};

// The one record of the running app.
SeenYearFiles& seen_year_files();

}  // namespace slantfors
