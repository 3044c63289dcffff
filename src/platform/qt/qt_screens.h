#pragma once

#include "platform/screens.h"

namespace platform {

// The real Screens: Qt's primary screen as the main screen and QCursor for the pointer, turned
// into global coordinates (origin at the primary screen's bottom left, y up, points).
class QtScreens : public Screens {
public:
    std::optional<Rect> mainFrame() const override;
    std::optional<Rect> mainVisibleFrame() const override;
    Point mouseLocation() const override;
};

} // namespace platform
