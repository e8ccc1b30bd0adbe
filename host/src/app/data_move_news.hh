#pragma once
// What the page tells the user once at start about a move out of the old data
// folder (data_move.hh).

#include <optional>
#include <string>

#include "app/data_move.hh"

namespace slantfors {

struct DataMoveNews {
    bool problem = false;  // nothing could be moved: the user must act
    std::string text;
};

// Nothing when nothing moved.
std::optional<DataMoveNews> data_move_news(const DataMove& move);

}  // namespace slantfors
