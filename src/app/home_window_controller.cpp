#include "app/home_window_controller.h"

#include "app/app_delegate.h"
#include "platform/services.h"

#include <QApplication>
#include <QCloseEvent>

namespace app {

namespace {

AppDelegate* appDelegate() {
    platform::Application* app = platform::services().app;
    return app ? dynamic_cast<AppDelegate*>(app->delegate()) : nullptr;
}

} // namespace

HomeWindowController::HomeWindowController(QObject* parent) : platform::WindowController(parent) {}

HomeWindowController::~HomeWindowController() {
    if (platform::Console* c = platform::services().console)
        c->line("HomeWindowController deinit");
}

void HomeWindowController::windowDidLoad() {
    platform::WindowController::windowDidLoad();
    if (AppDelegate* d = appDelegate())
        d->setHomeWindowController(this);
}

bool HomeWindowController::otherWindowIsOpen() {
    const QWidget* main = isWindowLoaded() ? window() : nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == main || !w->isVisible())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool)
            return true;
    }
    return false;
}

bool HomeWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && isWindowLoaded() && watched == window()) {
        AppDelegate* d = appDelegate();
        if (d && !d->isTerminating() && !otherWindowIsOpen()) {
            if (event->spontaneous()) {
                // The user closes the last window: that is the quit request. A cancelled quit
                // keeps the window.
                if (!d->terminate()) {
                    event->ignore();
                    return true;
                }
            } else {
                // Closed by code, which may be about to open another window (the recorder
                // closes the main window, then opens the playback window).
                QMetaObject::invokeMethod(
                    this, [this] { checkAfterClose(); }, Qt::QueuedConnection);
            }
        }
    }
    return platform::WindowController::eventFilter(watched, event);
}

void HomeWindowController::checkAfterClose() {
    AppDelegate* d = appDelegate();
    if (!d || d->isTerminating() || !isWindowLoaded() || window()->isVisible() ||
        otherWindowIsOpen())
        return;
    if (!d->terminate())
        makeKeyAndOrderFront();
}

} // namespace app
