#pragma once
// The journal of a move out of the old data folder (data_move.hh): every entry
// to be copied, where its copy goes and how, and how far the move got. Written
// before the first copy is made and again before the first old entry goes, so
// that a start after a crash knows whether to take the copies back or to
// finish removing the old entries.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slantfors {

// ".data-move-journal" in the data folder: hidden, and of no shape anything
// else there picks up or removes.
inline constexpr std::string_view kDataMoveJournalName = ".data-move-journal";

struct PlannedCopy {
    enum class How {
        write,  // a new entry under the old one's name
        kept,   // a new entry beside a different one that has the name already
        there,  // the same entry was there already: nothing is written
    };
    std::filesystem::path source;
    std::filesystem::path target;
    How how = How::write;
};

struct DataMoveJournal {
    // Copying: no old entry has gone yet, so the move can be taken back.
    // Removing: every copy was made and read back, so the move can only end.
    enum class Phase { copying, removing };
    Phase phase = Phase::copying;
    std::vector<PlannedCopy> copies;
};

std::string data_move_journal_text(const DataMoveJournal& journal);

// Nothing when the text is no journal of this kind, or is cut short.
std::optional<DataMoveJournal> read_data_move_journal(std::string_view text);

}  // namespace slantfors
