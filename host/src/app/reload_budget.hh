#pragma once
// How often the page may be loaded again after its process ended. A page that
// brings its process down at every start would otherwise reload for ever, with
// the window flickering and the user unable to do anything.

#include <chrono>
#include <cstddef>
#include <deque>

namespace slantfors {

class ReloadBudget {
  public:
    using Clock = std::chrono::steady_clock;

    ReloadBudget(std::size_t most, Clock::duration window) : m_most(most), m_window(window) {}

    // True, and counted, when fewer than `most` reloads were taken within the
    // `window` before `now`.
    bool take(Clock::time_point now);

  private:
    std::size_t m_most;
    Clock::duration m_window;
    std::deque<Clock::time_point> m_taken;
};

}  // namespace slantfors
