#pragma once

#include "platform/window_controller.h"

namespace app {

// The main window's controller. Once its window has loaded it belongs to the AppDelegate.
//
// With no window left the application could not be reached again, so closing the main window
// while no other window of the application is open is a quit request; closing it while another
// window is open (the playback window) is a plain close.
class HomeWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit HomeWindowController(QObject* parent = nullptr);
    ~HomeWindowController() override;

    void windowDidLoad() override;

    // Whether a visible window of the application other than the main window is open.
    bool otherWindowIsOpen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After a close made by code with no other window open: once the loop has run on, if still
    // no window of ours is open, the quit request decides; a cancelled quit brings the main
    // window back.
    void checkAfterClose();
};

} // namespace app
