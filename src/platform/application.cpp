#include "platform/application.h"

#include <QApplication>

namespace platform {

QWidget* Application::keyWindow() const {
    if (keyWindowOverridden_)
        return keyWindowOverride_.data();
    return QApplication::activeWindow();
}

void Application::setMenuBarVisible(bool visible) {
    menuBarVisible_ = visible;
    if (menuBar_)
        menuBar_->setVisible(visible);
}

} // namespace platform
