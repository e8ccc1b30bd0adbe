/*
 * One static slot holds at most one change; hold replaces it, drop clears a matching year.
 */
#include "app/pending_change.hh"

#include <utility>

namespace slantfors {

void PendingChangeSlot::hold(std::uint32_t year, std::string data) {
    m_held = PendingChange{year, std::move(data)};
}

void PendingChangeSlot::drop(std::uint32_t year) {
    if (m_held && m_held->year == year) m_held.reset();
}

std::optional<PendingChange> PendingChangeSlot::take() {
    // Moves the change out and empties the slot together.
    return std::exchange(m_held, std::nullopt);
}

PendingChangeSlot& pending_change_slot() {
    static PendingChangeSlot slot;
    return slot;
}

}  // namespace slantfors
