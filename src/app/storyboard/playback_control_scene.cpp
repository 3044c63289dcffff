#include "app/storyboard/scenes.h"
#include "recorder/playback_control_view_controller.h"
#include "recorder/playback_control_window_controller.h"

#include "ui_PlaybackControl.h"

namespace app::scenes {

QWidget* loadPlaybackControlWindow(recorder::PlaybackControlWindowController&) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("Playback"));
    return window;
}

QWidget* loadPlaybackControlView(recorder::PlaybackControlViewController& controller) {
    auto* view = new QWidget;
    Ui::PlaybackControl ui;
    ui.setupUi(view);
    controller.startBtn = ui.startBtn;
    controller.stopBtn = ui.stopBtn;
    controller.repeatBtn = ui.repeatBtn;
    controller.labelRate = ui.labelRate;
    controller.stepper = ui.stepper;
    // Actions, connected here once the controller has them: startBtn sends playNow, stopBtn
    // sends stop, the stepper sends changeSpeed.
    return view;
}

} // namespace app::scenes
