#pragma once
// The page's latest change not yet saved, held by the host process while the page
// lives. Saves wait up to two seconds; should the page's process end meanwhile, the
// page loaded again can take the change back from here. Memory only: nothing of it
// is ever written to disk, so it is gone when the app quits.

#include <cstdint>
#include <optional>
#include <string>

namespace slantfors {

struct PendingChange {
    std::uint32_t year = 0;
    std::string data;  // the year document's text, as a save would write it

    bool operator==(const PendingChange&) const = default;
};

class PendingChangeSlot {
  public:
    // Holds `data` as the latest change, in place of any held before.
    void hold(std::uint32_t year, std::string data);
    // A save of `year` landed: its change is no longer pending. A change of
    // another year stays held.
    void drop(std::uint32_t year);
    // The held change, which is forgotten with the answer.
    std::optional<PendingChange> take();

  private:
    std::optional<PendingChange> m_held;
};

// The app's one slot; the bridge runs every command on the main thread.
PendingChangeSlot& pending_change_slot();

}  // namespace slantfors
