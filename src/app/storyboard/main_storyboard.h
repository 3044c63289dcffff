#pragma once

#include "platform/storyboard.h"

namespace app {

// The application's scenes: the main window with its two tabs as the initial controller, and
// the point picker and the playback window by identifier.
class MainStoryboard : public platform::Storyboard {
public:
    // A new HomeWindowController with its window loaded; once loaded it belongs to the
    // AppDelegate (when the application's delegate is one), else to the caller.
    platform::WindowController* instantiateInitialController() override;
    // "ChoosePointWindowController" or "PlaybackControlWindowController": a new window
    // controller, window and content loaded, released when its window closes. Else null.
    QObject* instantiateController(const std::string& identifier) override;

    // The tab labels.
    static constexpr const char* autoClickTabLabel = "Auto Click";
    static constexpr const char* recorderTabLabel = "Record";
};

} // namespace app
