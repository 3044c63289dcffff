#pragma once

#include "platform/window_controller.h"

namespace autoclick {

// The point picker's window: frameless, over the whole screen, on top.
class ChoosePointWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit ChoosePointWindowController(QObject* parent = nullptr);
};

} // namespace autoclick
