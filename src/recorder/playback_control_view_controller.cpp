#include "recorder/playback_control_view_controller.h"

namespace recorder {

PlaybackControlViewController::PlaybackControlViewController(QObject* parent)
    : platform::ViewController(parent) {}

} // namespace recorder
