#pragma once

#include "platform/geometry.h"

#include <optional>

namespace platform {

class Screens {
public:
    virtual ~Screens() = default;
    // Frames in global coordinates (points, origin bottom left). None: no main screen.
    virtual std::optional<Rect> mainFrame() const = 0;
    virtual std::optional<Rect> mainVisibleFrame() const = 0;
    // The pointer, in global coordinates.
    virtual Point mouseLocation() const = 0;
};

} // namespace platform
