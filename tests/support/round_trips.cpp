#include "support/round_trips.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

struct _XDisplay;

namespace {

std::mutex gMutex;
std::map<const void*, std::uint64_t> gCounts;

} // namespace

// Interposes libX11's own entry (it is reached through the PLT from libX11 and its extensions).
extern "C" int _XReply(_XDisplay* dpy, void* reply, int extra, int discard) {
    using Real = int (*)(_XDisplay*, void*, int, int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_XReply"));
    {
        std::lock_guard lock(gMutex);
        ++gCounts[dpy];
    }
    return real(dpy, reply, extra, discard);
}

namespace testsupport {

std::uint64_t roundTrips() {
    std::lock_guard lock(gMutex);
    std::uint64_t n = 0;
    for (const auto& [dpy, count] : gCounts)
        n += count;
    return n;
}

std::uint64_t roundTripsOn(const void* display) {
    std::lock_guard lock(gMutex);
    const auto it = gCounts.find(display);
    return it == gCounts.end() ? 0 : it->second;
}

} // namespace testsupport
