#pragma once

#include "platform/event_monitors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::x11 {

// Global input through XInput2 raw events (key and button presses and releases, motion) on a
// connection of its own, read on the thread's Qt loop. Raw events reach us whoever has the focus
// and whatever grabs are in place; they carry no auto-repeat. Events are turned into event types:
// buttons 1 and 3 give 1..4, motion 5 (6 / 7 while the left / right button is held), keys 10 / 11
// and modifier keys 12, with virtual key codes. Events bound for one of the application's own
// windows are not delivered: the monitor watches those windows' pointer crossings and focus
// changes on its own connection, so the decision needs no round trip to the server per event.
class Xi2GlobalMonitor {
public:
    using Handler = std::function<void(const InputEvent&)>;
    // X ids of the application's top-level windows on the monitored display; asked at most once
    // per drained batch, and only when an event needs the answer.
    using OwnWindows = std::function<std::vector<unsigned long>()>;

    // None without a display (`displayName`, or $DISPLAY when empty) or without XInput 2.2.
    static std::unique_ptr<Xi2GlobalMonitor> open(const std::string& displayName, Handler handler,
                                                  OwnWindows ownWindows = {});
    ~Xi2GlobalMonitor();
    Xi2GlobalMonitor(const Xi2GlobalMonitor&) = delete;
    Xi2GlobalMonitor& operator=(const Xi2GlobalMonitor&) = delete;

    // The event types (bit n = type n) some handler wants; others are dropped before any
    // question to the server, and motion is not even selected while nobody wants it. All at
    // first.
    void setWanted(std::uint64_t mask);

    // Handles everything that has arrived. The loop calls it when the socket is readable and
    // before it blocks; the handler may destroy the monitor.
    void drain();

private:
    struct State;
    explicit Xi2GlobalMonitor(std::unique_ptr<State> state);
    std::unique_ptr<State> d_;
};

} // namespace platform::x11
