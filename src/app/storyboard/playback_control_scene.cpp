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
    auto& c = controller;
    QObject::connect(ui.startBtn, &QAbstractButton::clicked, &c, [&c] { c.playNow(); });
    QObject::connect(ui.stopBtn, &QAbstractButton::clicked, &c, [&c] { c.stop(); });
    // Emitted with every change of the value, by the arrows or by typing. The form gives the
    // stepper the C locale: its text always has a point as the decimal separator.
    QDoubleSpinBox* stepper = ui.stepper;
    QObject::connect(ui.stepper, &QDoubleSpinBox::textChanged, &c,
                     [&c, stepper] { c.changeSpeed(stepper); });
    return view;
}

} // namespace app::scenes
