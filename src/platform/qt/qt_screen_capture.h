#pragma once

#include "platform/screen_capture.h"

namespace platform {

// The real ScreenCapture: every QScreen grabbed and painted at its place in one image of the
// virtual desktop, in device pixels (a screen's top-left is the same in points and pixels; its
// size is scaled by its device pixel ratio).
class QtScreenCapture : public ScreenCapture {
public:
    std::optional<QImage> captureAll() override;
};

} // namespace platform
