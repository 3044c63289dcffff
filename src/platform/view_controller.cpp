#include "platform/view_controller.h"

#include "platform/accessibility.h"

#include <QEvent>

namespace platform {

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController() {
    if (view_)
        view_->removeEventFilter(this);
}

QWidget* ViewController::view() {
    if (!view_) {
        // Before the form's widgets exist: Qt keeps the interface it first made for a widget.
        installAccessibleInterfaces();
        QWidget* v = loadView();
        view_ = v;
        v->installEventFilter(this);
        viewDidLoad();
    }
    return view_;
}

QWidget* ViewController::loadView() {
    if (viewLoader)
        return viewLoader(*this);
    return new QWidget;
}

QWidget* ViewController::viewWindow() const {
    if (!view_)
        return nullptr;
    QWidget* w = view_->window();
    // A view that is its own top level only counts as in a window when it is shown as one.
    if (w == view_ && !view_->isVisible())
        return nullptr;
    return w;
}

bool ViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        if (event->type() == QEvent::Show && !appeared_) {
            appeared_ = true;
            viewWillAppear();
        } else if (event->type() == QEvent::Hide && appeared_) {
            appeared_ = false;
            viewWillDisappear();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
