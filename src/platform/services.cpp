#include "platform/services.h"

namespace platform {

Services& services() {
    static Services s;
    return s;
}

ScopedServices::ScopedServices(const Services& s) : saved_(services()) {
    services() = s;
}

ScopedServices::~ScopedServices() {
    services() = saved_;
}

} // namespace platform
