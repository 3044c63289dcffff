#pragma once

// The global monitor of the start and stop chords, held by a controller while its view is shown.

#include "platform/event_monitors.h"
#include "platform/event_types.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace player {

class HotKeyMonitor {
public:
    // The chords' event kinds: left mouse up, key down, key up, flags changed.
    static constexpr std::uint64_t eventMask = platform::kHotKeyEventMask;

    HotKeyMonitor() = default;
    // A monitor left behind could never reach its owner again: it goes with us.
    ~HotKeyMonitor();
    HotKeyMonitor(const HotKeyMonitor&) = delete;
    HotKeyMonitor& operator=(const HotKeyMonitor&) = delete;

    // Installs the global monitor: each of its events goes to HotKeyChecker::shared(), and a
    // completed chord to `onChord` (false: the S chord, true: the P chord). Gives the monitor's
    // token; none when the platform gives none, and then nothing is installed. A monitor this
    // one still holds is removed first.
    std::optional<platform::MonitorToken> install(std::function<void(bool isStop)> onChord);
    // Removes the installed monitor; nothing when none is installed.
    void remove();

private:
    std::optional<platform::MonitorToken> installed_;
};

} // namespace player
