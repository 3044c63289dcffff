#include "recorder/playback_control_window_controller.h"

#include "platform/services.h"

namespace recorder {

PlaybackControlWindowController::PlaybackControlWindowController(QObject* parent)
    : platform::WindowController(parent) {}

PlaybackControlWindowController::~PlaybackControlWindowController() {
    if (auto* console = platform::services().console)
        console->line("PlaybackControlWindowController deinit");
}

void PlaybackControlWindowController::windowDidLoad() {
    platform::WindowController::windowDidLoad();
}

} // namespace recorder
