#pragma once

#include "platform/window_controller.h"

namespace autoclick {

// The point picker's window: frameless, over the whole main screen, above other windows.
class ChoosePointWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit ChoosePointWindowController(QObject* parent = nullptr);

    void windowDidLoad() override;
};

} // namespace autoclick
