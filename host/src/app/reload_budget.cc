/*
 * A sliding window: stamps at least the window old leave before the limit is checked.
 */
#include "app/reload_budget.hh"

namespace slantfors {

bool ReloadBudget::take(Clock::time_point now) {
    while (!m_taken.empty() && now - m_taken.front() >= m_window) m_taken.pop_front();
    if (m_taken.size() >= m_most) return false;
    m_taken.push_back(now);
    return true;
}

}  // namespace slantfors
