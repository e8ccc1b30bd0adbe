/*
 * Turns the outcome of a move out of the old data folder into the single message shown at start,
 * or none when nothing happened. A failed move gives a problem message naming the target, the
 * error and the folder still in use. A completed move names where settings went, the entries kept
 * beside differing ones, and any leftover problem with the old folder.
 */
#include "app/data_move_news.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

// Where a kept entry is, named from the folder it went into.
std::string shown_kept(const DataMove& move, const fs::path& kept) {
    // Tries the data folder first, then the settings folder, and falls back to the full path.
    // Example: to=/d and kept=/d/a/b give "a/b"; kept=/e/x gives "../e/x" against /d, so "/e/x" is
    // shown.
    for (const fs::path& base : {move.to, move.settings_to}) {
        const fs::path inside = kept.lexically_relative(base);
        if (!inside.empty() && *inside.begin() != "..") return inside.string();
    }
    return kept.string();
}

}  // namespace

std::optional<DataMoveNews> data_move_news(const DataMove& move) {
    const std::string to = move.to.string();
    switch (move.outcome) {
        case DataMove::Outcome::nothing:
            return std::nullopt;
        case DataMove::Outcome::failed:
            return DataMoveNews{true, "Dina filer kunde inte flyttas till " + to + ": " +
                                          move.problem + ". De används från " + move.from.string() +
                                          " tills vidare."};
        case DataMove::Outcome::moved:
            break;
    }
    std::string text = "Dina filer har flyttats till " + to + ".";
    // A settings folder equal to the data folder is already named by the first sentence.
    if (move.settings_moved && move.settings_to != move.to) {
        text += " Inställningarna ligger nu i " + move.settings_to.string() + ".";
    }
    if (!move.kept.empty()) {
        text +=
            move.kept.size() == 1 ? " En fil" : " " + std::to_string(move.kept.size()) + " filer";
        text += " fanns redan där med annat innehåll; ";
        text += move.kept.size() == 1 ? "den gamla ligger bredvid:" : "de gamla ligger bredvid:";
        for (std::size_t i = 0; i < move.kept.size(); ++i) {
            text += (i == 0 ? " " : ", ") + shown_kept(move, move.kept[i]);
        }
        text += ".";
    }
    // On a completed move, a non-empty problem means the old folder was left behind; the message
    // says it will be retried.
    if (!move.problem.empty()) {
        text += " Den gamla " + move.problem + "; nästa start försöker igen.";
    }
    return DataMoveNews{false, std::move(text)};
}

}  // namespace slantfors
