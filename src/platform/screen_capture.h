#pragma once

#include <QImage>

#include <optional>

namespace platform {

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // One image of everything on screen (all monitors), in device pixels; none on failure.
    virtual std::optional<QImage> captureAll() = 0;
};

} // namespace platform
