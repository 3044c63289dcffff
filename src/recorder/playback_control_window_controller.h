#pragma once

#include "platform/window_controller.h"

namespace recorder {

// The playback window.
class PlaybackControlWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit PlaybackControlWindowController(QObject* parent = nullptr);
};

} // namespace recorder
