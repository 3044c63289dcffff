#pragma once

// Each scene's form and its wiring: build the form into a new widget, set the controller's
// outlets to the form's controls and connect the controls' actions to the controller.
// One file per scene (autoclick_scene.cpp, recorder_scene.cpp, ...), one owner each.

class QWidget;

namespace app {
class HomeWindowController;
}
namespace autoclick {
class AutoClickViewController;
class ChoosePointWindowController;
class ChoosePointViewController;
} // namespace autoclick
namespace recorder {
class RecorderViewController;
class PlaybackControlWindowController;
class PlaybackControlViewController;
} // namespace recorder

namespace app::scenes {

// The tabs' panels.
QWidget* loadAutoClickView(autoclick::AutoClickViewController& controller);
QWidget* loadRecorderView(recorder::RecorderViewController& controller);

// The main window (home_scene.cpp): titled "Pointerforge", the controller's content as its
// central view, the menu bar File: Save (Ctrl+S, sends saveAction to the AppDelegate) and Quit
// (Ctrl+Q, the terminate sequence), registered as the application's menu bar.
QWidget* loadHomeWindow(app::HomeWindowController& controller);

// The point picker (choose_point_scene.cpp): a frameless window on top of everything, and its
// content with imgView, cursorView and labelPoint.
QWidget* loadChoosePointWindow(autoclick::ChoosePointWindowController& controller);
QWidget* loadChoosePointView(autoclick::ChoosePointViewController& controller);

// The playback window (playback_control_scene.cpp), opening idle: Start, the repeat box and the
// stepper enabled, Stop disabled.
QWidget* loadPlaybackControlWindow(recorder::PlaybackControlWindowController& controller);
QWidget* loadPlaybackControlView(recorder::PlaybackControlViewController& controller);

} // namespace app::scenes
