#include "recorder/playback_control_window_controller.h"

namespace recorder {

PlaybackControlWindowController::PlaybackControlWindowController(QObject* parent)
    : platform::WindowController(parent) {}

} // namespace recorder
