#pragma once

// Each scene's form and its wiring: build the form into a new widget, set the controller's
// outlets to the form's controls and connect the controls' actions to the controller.
// One file per scene (autoclick_scene.cpp, recorder_scene.cpp, ...), one owner each.

class QWidget;

namespace autoclick {
class AutoClickViewController;
}
namespace recorder {
class RecorderViewController;
}

namespace app::scenes {

QWidget* loadAutoClickView(autoclick::AutoClickViewController& controller);
QWidget* loadRecorderView(recorder::RecorderViewController& controller);

} // namespace app::scenes
