#pragma once

// Placeholder: the auto-click panel is being filled in; the tab rule only needs hoursButton.
#include "platform/view_controller.h"

#include <QComboBox>
#include <QPointer>

namespace autoclick {

class AutoClickViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit AutoClickViewController(QObject* parent = nullptr) : platform::ViewController(parent) {}
    QPointer<QComboBox> hoursButton;
};

} // namespace autoclick
