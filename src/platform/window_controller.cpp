#include "platform/window_controller.h"

#include "platform/accessibility.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace platform {

WindowController::WindowController(QObject* parent) : QObject(parent) {}

WindowController::~WindowController() {
    // The content controller goes first so its teardown still finds the window.
    delete content_;
    content_ = nullptr;
    if (window_) {
        window_->removeEventFilter(this);
        delete window_.data();
    }
}

QWidget* WindowController::window() {
    if (!window_) {
        installAccessibleInterfaces();
        QWidget* w = loadWindow();
        window_ = w;
        w->installEventFilter(this);
        if (content_)
            setContentViewController(content_);
        windowDidLoad();
    }
    return window_;
}

QWidget* WindowController::loadWindow() {
    if (windowLoader)
        return windowLoader(*this);
    return new QWidget;
}

void WindowController::setContentViewController(ViewController* content) {
    if (content != content_) {
        delete content_;
        content_ = content;
    }
    if (!content_ || !window_)
        return;
    content_->setParent(this);
    QWidget* v = content_->view();
    if (v->parentWidget() == window_)
        return;
    QLayout* layout = window_->layout();
    if (!layout) {
        layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(v);
}

void WindowController::showWindow() {
    window()->show();
}

void WindowController::close() {
    if (window_)
        window_->close();
}

void WindowController::makeKeyAndOrderFront() {
    QWidget* w = window();
    w->show();
    w->raise();
    w->activateWindow();
}

void WindowController::center() {
    QWidget* w = window();
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect avail = s->availableGeometry();
    const QSize size = w->frameGeometry().size();
    w->move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
}

bool WindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close && releasedWhenClosed_) {
        // After the close has run its course (hide, view-will-disappear).
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
