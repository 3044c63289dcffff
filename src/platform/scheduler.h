#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Timers on the main loop. Nothing ever fires inside the call that scheduled it, even with a
// delay of zero or less: it fires on a later pass of the loop.
class Scheduler {
public:
    using Id = std::uint64_t; // 0 is never a valid id

    virtual ~Scheduler() = default;

    // Monotonic seconds.
    virtual double now() const = 0;

    // One-shot after `seconds` (<= 0: the next pass of the loop).
    virtual Id after(double seconds, std::function<void()> fn) = 0;
    // One-shot at the monotonic deadline `when` (in the past: the next pass of the loop).
    virtual Id at(double when, std::function<void()> fn) = 0;
    // Repeating. With `firstNow` the first firing comes at the next pass of the loop, else one
    // interval from now. Firings fall on a fixed grid (start + k * interval) so lateness does not
    // accumulate; grid points missed by more than 50 ms are skipped rather than fired in a burst.
    virtual Id every(double interval, bool firstNow, std::function<void()> fn) = 0;

    // Harmless on an id that has fired (one-shot), was invalidated, or is 0.
    virtual void invalidate(Id id) = 0;
    virtual bool isScheduled(Id id) const = 0;
};

} // namespace platform
