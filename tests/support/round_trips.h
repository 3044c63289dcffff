#pragma once

#include <cstdint>

namespace testsupport {

// Xlib's synchronous round trips made by this process: every request that waits for the
// server's reply (XQueryPointer, XGetInputFocus, XQueryTree, XSync, ...) passes through Xlib's
// _XReply, which a binary that uses these counters interposes.
std::uint64_t roundTrips();
// Those on one connection (a Display*).
std::uint64_t roundTripsOn(const void* display);

} // namespace testsupport
