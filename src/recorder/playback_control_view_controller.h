#pragma once

#include "platform/view_controller.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace recorder {

// The playback window's controls: start, stop, repeat and the speed.
class PlaybackControlViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit PlaybackControlViewController(QObject* parent = nullptr);

    QPointer<QPushButton> startBtn;
    QPointer<QPushButton> stopBtn;
    QPointer<QCheckBox> repeatBtn;
    QPointer<QLabel> labelRate;
    QPointer<QDoubleSpinBox> stepper;
};

} // namespace recorder
