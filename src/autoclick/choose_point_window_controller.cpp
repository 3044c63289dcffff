#include "autoclick/choose_point_window_controller.h"

#include "platform/services.h"

#include <cmath>

namespace autoclick {

ChoosePointWindowController::ChoosePointWindowController(QObject* parent)
    : platform::WindowController(parent) {}

void ChoosePointWindowController::windowDidLoad() {
    platform::WindowController::windowDidLoad();
    QWidget* w = window();
    w->setWindowFlags(w->windowFlags() | Qt::Window | Qt::FramelessWindowHint |
                      Qt::WindowStaysOnTopHint);
    if (auto* screens = platform::services().screens) {
        if (const auto f = screens->mainFrame()) {
            // Global coordinates have their origin at the main screen's bottom left, so its top
            // in Qt's y-down coordinates is -y.
            const double top = -f->y;
            w->setGeometry(static_cast<int>(std::lround(f->x)), static_cast<int>(std::lround(top)),
                           static_cast<int>(std::lround(f->width)),
                           static_cast<int>(std::lround(f->height)));
        }
    }
    makeKeyAndOrderFront();
}

} // namespace autoclick
