#pragma once

#include "platform/view_controller.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace autoclick {

// The point picker's content: the frozen screenshot, the marker and the coordinates.
class ChoosePointViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit ChoosePointViewController(QObject* parent = nullptr);

    QPointer<QLabel> imgView;     // shows the screenshot
    QPointer<QWidget> cursorView; // the marker that follows the pointer
    QPointer<QLabel> labelPoint;  // the pointer's coordinates
};

} // namespace autoclick
