#pragma once

#include "platform/window_controller.h"

namespace recorder {

// The playback window. Nobody keeps it: the storyboard releases it (and its content) when the
// window closes.
class PlaybackControlWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit PlaybackControlWindowController(QObject* parent = nullptr);
    ~PlaybackControlWindowController() override;

    void windowDidLoad() override;
};

} // namespace recorder
