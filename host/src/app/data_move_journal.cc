/*
 * Turns a DataMoveJournal into text and back. The text is the header line, the phase's name, then
 * three fields for each planned copy: source, target and how. Every field ends with a NUL. The two
 * tables give the names in both directions, so the writer and the reader always agree on them. The
 * reader refuses text that does not split into whole fields of the expected shape.
 */
#include "app/data_move_journal.hh"

#include <array>

namespace slantfors {
namespace {

// Paths need not be UTF-8 (the old folder may hold names the app never chose):
// each field ends with a NUL, which no path contains.
constexpr std::string_view kHeader = "slantfors data move journal 1\n";

struct PhaseName {
    DataMoveJournal::Phase phase;
    std::string_view name;
};
// Lookups go by value, so the order of the rows does not matter.
constexpr std::array kPhases{
    PhaseName{DataMoveJournal::Phase::copying, "copying"},
    PhaseName{DataMoveJournal::Phase::removing, "removing"},
};

struct HowName {
    PlannedCopy::How how;
    std::string_view name;
};
constexpr std::array kHows{
    HowName{PlannedCopy::How::write, "write"},
    HowName{PlannedCopy::How::kept, "kept"},
    HowName{PlannedCopy::How::there, "there"},
};

// The tables list every value, so each has a name.
std::string_view name_of(DataMoveJournal::Phase phase) {
    for (const PhaseName& row : kPhases) {
        if (row.phase == phase) return row.name;
    }
    // A name that is not found would be written as an empty field, which the reader refuses
    // because no row has an empty name.
    return {};
}

std::string_view name_of(PlannedCopy::How how) {
    for (const HowName& row : kHows) {
        if (row.how == how) return row.name;
    }
    return {};
}

}  // namespace

std::string data_move_journal_text(const DataMoveJournal& journal) {
    std::string text(kHeader);
    text += name_of(journal.phase);
    // The phase ends with a NUL like every other field, so the reader can split the whole body the
    // same way.
    text += '\0';
    for (const PlannedCopy& copy : journal.copies) {
        text += copy.source.string();
        text += '\0';
        text += copy.target.string();
        text += '\0';
        text += name_of(copy.how);
        text += '\0';
    }
    return text;
}

std::optional<DataMoveJournal> read_data_move_journal(std::string_view text) {
    if (!text.starts_with(kHeader)) return std::nullopt;
    text.remove_prefix(kHeader.size());
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        const auto end = text.find('\0');
        // A last field with no NUL after it means the text was cut off partway through a field.
        if (end == std::string_view::npos) return std::nullopt;
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    // The phase plus whole triples only: for example, a phase with two copies gives 7 fields, and
    // (7 − 1) % 3 is 0, while 6 fields would be refused.
    if (fields.empty() || (fields.size() - 1) % 3 != 0) return std::nullopt;
    DataMoveJournal journal;
    const PhaseName* phase = nullptr;
    for (const PhaseName& row : kPhases) {
        if (row.name == fields[0]) phase = &row;
    }
    if (phase == nullptr) return std::nullopt;
    journal.phase = phase->phase;
    for (std::size_t i = 1; i < fields.size(); i += 3) {
        const HowName* how = nullptr;
        for (const HowName& row : kHows) {
            if (row.name == fields[i + 2]) how = &row;
        }
        // An unknown how or an empty path makes the whole journal unreadable rather than dropping
        // that one copy.
        if (how == nullptr || fields[i].empty() || fields[i + 1].empty()) return std::nullopt;
        journal.copies.push_back({std::string(fields[i]), std::string(fields[i + 1]), how->how});
    }
    return journal;
}

}  // namespace slantfors
