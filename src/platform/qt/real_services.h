#pragma once

#include "platform/services.h"

#include <memory>

namespace platform {

// The services the application runs with, owned here and installed for this object's lifetime.
class RealServices {
public:
    RealServices();
    ~RealServices();
    RealServices(const RealServices&) = delete;
    RealServices& operator=(const RealServices&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<ScopedServices> guard_;
};

// Creates and installs the real services; they stay installed while the result lives.
std::unique_ptr<RealServices> installRealServices();

} // namespace platform
