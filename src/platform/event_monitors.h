#pragma once

#include "platform/event_types.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// Event types as in event_types.h; mask bit n selects type n.
struct InputEvent {
    std::uint32_t type = 0;
    std::uint16_t keyCode = 0; // virtual key code, for 10, 11 and 12
    // The key went down: true for 10, false for 11; for 12, whether the modifier was pressed
    // or released. False for mouse events.
    bool keyDown = false;
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

using MonitorToken = std::uint64_t;

class EventMonitors {
public:
    virtual ~EventMonitors() = default;
    // Events that go to other applications. Handlers run on the main thread.
    virtual std::optional<MonitorToken>
    addGlobalMonitor(std::uint64_t mask, std::function<void(const InputEvent&)> handler) = 0;
    // Events delivered to this application; the handler hands the event on (it is never
    // swallowed).
    virtual std::optional<MonitorToken>
    addLocalMonitor(std::uint64_t mask, std::function<InputEvent(const InputEvent&)> handler) = 0;
    virtual void removeMonitor(MonitorToken token) = 0;
};

} // namespace platform
