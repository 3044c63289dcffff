#pragma once

// Recognises the global chords in a stream of input events: left Command, then left Option,
// then S (start) or P (stop).

#include "platform/event_monitors.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace player {

class HotKeyChecker {
public:
    // The one instance the system uses; created on first use and never released.
    static HotKeyChecker& shared();

    HotKeyChecker() = default;
    virtual ~HotKeyChecker() = default;

    // The modifiers of the chord seen so far: empty, [55] or [55, 58] (armed).
    const std::vector<std::uint16_t>& keyArray() const { return keyArray_; }
    void setKeyArray(std::vector<std::uint16_t> keyArray) { keyArray_ = std::move(keyArray); }

    // Calls `completion` synchronously, at most once: false when the S chord completes, true
    // for the P chord.
    virtual void checkHotKey(const platform::InputEvent& event,
                             std::function<void(bool)> completion);

private:
    std::vector<std::uint16_t> keyArray_;
};

} // namespace player
