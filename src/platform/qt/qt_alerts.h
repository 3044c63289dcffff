#pragma once

#include "platform/alerts.h"

class QMessageBox;

namespace platform {

// Alerts as Qt message boxes: a sheet is a window-modal box on the window, a modal alert blocks
// the whole application until answered.
class QtAlerts : public Alerts {
public:
    void beginSheet(QWidget* window, const Alert& alert,
                    std::function<void(int response)> completion) override;
    int runModal(const Alert& alert) override;
    bool presentError(const Error& error) override;

    // The box an alert is shown in, with its buttons in the alert's order. Exposed for tests.
    static QMessageBox* makeBox(QWidget* parent, const Alert& alert);
    // The answer of the button that closed `box`: 1000 for the first, 1001 for the second...
    static int responseOf(const QMessageBox& box);
};

} // namespace platform
