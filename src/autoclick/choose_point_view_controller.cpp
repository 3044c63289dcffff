#include "autoclick/choose_point_view_controller.h"

#include "autoclick/pick_point.h"
#include "platform/services.h"
#include "player/text_rules.h"

#include <QColor>
#include <QPalette>

#include <charconv>
#include <cmath>

namespace autoclick {

namespace {

QString fixed2(double v) {
    return QString::fromStdString(player::formatFixed2(v));
}

void setMenuBarVisible(bool visible) {
    if (auto* app = platform::services().app)
        app->setMenuBarVisible(visible);
}

} // namespace

ChoosePointViewController::ChoosePointViewController(QObject* parent)
    : platform::ViewController(parent) {}

ChoosePointViewController::~ChoosePointViewController() {
    auto& svc = platform::services();
    if (svc.scheduler)
        svc.scheduler->invalidate(timeoutId_);
    // Gone without its view leaving the screen: a monitor left behind would pick on every
    // release in the application from now on, and the menu bar would stay hidden.
    if (monitorInstalled_) {
        if (eventObject && svc.monitors)
            svc.monitors->removeMonitor(*eventObject);
        setMenuBarVisible(true);
    }
}

void ChoosePointViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setMenuBarVisible(false);
    if (auto* scheduler = platform::services().scheduler) {
        QPointer<ChoosePointViewController> self(this);
        timeoutId_ = scheduler->after(timeoutSeconds, [self] {
            if (self)
                self->timeout();
        });
    }
    setupEventMonitor();
}

void ChoosePointViewController::setupEventMonitor() {
    auto& svc = platform::services();
    if (svc.monitors) {
        QPointer<ChoosePointViewController> self(this);
        eventObject =
            svc.monitors->addLocalMonitor(pickEventMask, [self](const platform::InputEvent& e) {
                return handlePickEvent(self, e);
            });
        monitorInstalled_ = eventObject.has_value();
    }
    if (cursorView) {
        QPalette pal = cursorView->palette();
        pal.setColor(QPalette::Window, QColor::fromRgbF(0.7f, 0.7f, 0.7f, 0.7f));
        cursorView->setPalette(pal);
        cursorView->setAutoFillBackground(true);
    }
    if (svc.screens)
        moveCursorView(svc.screens->mouseLocation());
}

platform::InputEvent
ChoosePointViewController::handlePickEvent(const QPointer<ChoosePointViewController>& self,
                                           const platform::InputEvent& event) {
    auto& svc = platform::services();
    const platform::Point p = svc.screens ? svc.screens->mouseLocation() : platform::Point{};
    if (event.type == platform::kLeftMouseUp || event.type == platform::kKeyUp) {
        setMenuBarVisible(true);
        if (self)
            self->closeWindow();
        if (svc.notifications)
            svc.notifications->post(PickPointNotificationName, p);
    } else if (event.type == platform::kMouseMoved && self) {
        if (self->labelPoint)
            self->labelPoint->setText(QStringLiteral("x: ") + fixed2(p.x) +
                                      QStringLiteral(", y: ") + fixed2(p.y));
        self->moveCursorView(p);
    }
    return event;
}

void ChoosePointViewController::moveCursorView(platform::Point p) {
    if (!cursorView)
        return;
    QWidget* parent = cursorView->parentWidget();
    const auto* screens = platform::services().screens;
    const auto frame = screens ? screens->mainFrame() : std::nullopt;
    if (!parent || !frame)
        return;
    // Global y grows upwards from the main screen's bottom edge, Qt's downwards from its top
    // edge, the main screen's height above. The marker's bottom-left corner goes on the point.
    const QPointF global(p.x, frame->height - p.y);
    const QPointF local = parent->mapFromGlobal(global);
    cursorView->move(static_cast<int>(std::lround(local.x())),
                     static_cast<int>(std::lround(local.y())) - cursorView->height());
}

void ChoosePointViewController::viewWillDisappear() {
    platform::ViewController::viewWillDisappear();
    auto& svc = platform::services();
    if (monitorInstalled_ && eventObject && svc.monitors)
        svc.monitors->removeMonitor(*eventObject);
    monitorInstalled_ = false;
    // However the window went (a window manager can close a frameless window too), the main
    // window's menu bar comes back with it.
    setMenuBarVisible(true);
}

void ChoosePointViewController::timeout() {
    QWidget* w = viewWindow();
    if (!w || !w->isVisible())
        return;
    setMenuBarVisible(true);
    closeWindow();
}

void ChoosePointViewController::closeWindow() {
    if (QWidget* w = viewWindow())
        w->close();
}

} // namespace autoclick
