#include "platform/qt/real_event_monitors.h"

#include "platform/x11/key_table.h"
#include "platform/x11/xi2_global_monitor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

// Our top-level windows as X windows. Only on xcb are Qt's windows X windows (under offscreen we
// have none); windows without a platform window are skipped rather than created by winId().
std::vector<unsigned long> ownXWindows() {
    std::vector<unsigned long> ids;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return ids;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->handle() && w->isVisible())
            ids.push_back(static_cast<unsigned long>(w->winId()));
    return ids;
}

} // namespace

// One event reaches an application filter several times: first at the QWindow, then at the
// widget, then at each parent it propagates to. Copies share type, time stamp and button or key,
// and each goes to the widget (or window) that the previous copy went to or one of its
// ancestors, so those are dropped; the same event again at the same receiver is a new event.
class RealEventMonitors::LocalFilter : public QObject {
public:
    explicit LocalFilter(RealEventMonitors& owner) : owner_(owner) {}

    bool eventFilter(QObject* receiver, QEvent* event) override {
        std::optional<InputEvent> e;
        Key key{event->type(), 0, 0, 0, 0};
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            const auto* m = static_cast<QMouseEvent*>(event);
            std::uint32_t type = kLeftMouseUp;
            if (event->type() == QEvent::MouseButtonRelease) {
                if (m->button() != Qt::LeftButton)
                    return false;
            } else {
                // A move with a button held is a drag, not a mouse-moved event.
                const Qt::MouseButtons held = m->buttons();
                if (held == Qt::NoButton)
                    type = kMouseMoved;
                else if (held & Qt::LeftButton)
                    type = kLeftMouseDragged;
                else if (held & Qt::RightButton)
                    type = kRightMouseDragged;
                else
                    return false;
            }
            key.timestamp = m->timestamp();
            key.detail = static_cast<int>(m->button()) | static_cast<int>(m->buttons()) << 8;
            key.x = m->globalPosition().x();
            key.y = m->globalPosition().y();
            e = InputEvent{type, 0};
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* k = static_cast<QKeyEvent*>(event);
            if (k->isAutoRepeat())
                return false;
            // On xcb the native scan code is the X keycode; elsewhere Qt's key tells modifiers.
            int vk = x11::virtualKeyForXKeycode(static_cast<int>(k->nativeScanCode()));
            if (vk < 0)
                vk = 0;
            const bool modifier = x11::isModifierVirtualKey(static_cast<std::uint16_t>(vk)) ||
                                  isModifierKey(k->key());
            // A modifier's press or release only changes the flags; other presses are not
            // watched here.
            if (event->type() == QEvent::KeyPress && !modifier)
                return false;
            key.timestamp = k->timestamp();
            key.detail = k->key();
            key.x = k->nativeScanCode();
            e = InputEvent{modifier ? kFlagsChanged : kKeyUp, static_cast<std::uint16_t>(vk),
                           event->type() == QEvent::KeyPress};
            break;
        }
        default:
            return false;
        }
        const bool copy = isCopyOfLast(receiver, key);
        last_ = key;
        lastReceiver_ = receiver;
        if (!copy)
            owner_.dispatchLocal(*e);
        return false; // never swallowed
    }

private:
    struct Key {
        QEvent::Type type;
        quint64 timestamp;
        int detail;
        double x;
        double y;
        bool operator==(const Key&) const = default;
    };

    bool isCopyOfLast(QObject* receiver, const Key& key) const {
        QObject* prev = lastReceiver_.data();
        if (!prev || prev == receiver || !(key == last_))
            return false;
        const auto* w = qobject_cast<QWidget*>(receiver);
        if (!w)
            return false;
        if (prev->isWindowType())
            return w->window()->windowHandle() == prev;
        const auto* pw = qobject_cast<QWidget*>(prev);
        return pw && w->isAncestorOf(pw);
    }

    RealEventMonitors& owner_;
    Key last_{QEvent::None, 0, 0, 0, 0};
    QPointer<QObject> lastReceiver_;
};

RealEventMonitors::RealEventMonitors(std::string displayName)
    : displayName_(std::move(displayName)) {}

RealEventMonitors::~RealEventMonitors() {
    if (filter_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(filter_.get());
}

std::optional<MonitorToken>
RealEventMonitors::addGlobalMonitor(std::uint64_t mask,
                                    std::function<void(const InputEvent&)> handler) {
    if (!handler)
        return std::nullopt;
    if (!xi_) {
        xi_ = x11::Xi2GlobalMonitor::open(
            displayName_, [this](const InputEvent& e) { dispatchGlobal(e); }, &ownXWindows);
        if (!xi_)
            return std::nullopt;
    }
    const MonitorToken token = nextToken_++;
    globals_.emplace(token, Global{mask, std::make_shared<GlobalHandler>(std::move(handler))});
    updateWanted();
    return token;
}

std::optional<MonitorToken>
RealEventMonitors::addLocalMonitor(std::uint64_t mask,
                                   std::function<InputEvent(const InputEvent&)> handler) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!handler || !app)
        return std::nullopt;
    if (!filter_) {
        filter_ = std::make_unique<LocalFilter>(*this);
        app->installEventFilter(filter_.get());
    }
    const MonitorToken token = nextToken_++;
    locals_.emplace(token, Local{mask, std::make_shared<LocalHandler>(std::move(handler))});
    return token;
}

void RealEventMonitors::removeMonitor(MonitorToken token) {
    if (globals_.erase(token) != 0) {
        if (globals_.empty())
            xi_.reset(); // safe inside a handler: the monitor stops draining once destroyed
        else
            updateWanted();
    }
    locals_.erase(token);
}

void RealEventMonitors::updateWanted() {
    std::uint64_t mask = 0;
    for (const auto& [token, g] : globals_)
        mask |= g.mask;
    if (xi_)
        xi_->setWanted(mask);
}

void RealEventMonitors::dispatchGlobal(const InputEvent& e) {
    // Handlers may add and remove monitors, this one included, and may destroy the connection.
    std::vector<std::shared_ptr<GlobalHandler>> targets;
    for (const auto& [token, g] : globals_)
        if (selectsEvent(g.mask, e.type))
            targets.push_back(g.handler);
    for (const auto& h : targets) {
        const bool stillInstalled =
            std::any_of(globals_.begin(), globals_.end(),
                        [&h](const auto& g) { return g.second.handler == h; });
        if (stillInstalled)
            (*h)(e);
    }
}

void RealEventMonitors::dispatchLocal(const InputEvent& e) {
    std::vector<std::shared_ptr<LocalHandler>> targets;
    for (const auto& [token, l] : locals_)
        if (selectsEvent(l.mask, e.type))
            targets.push_back(l.handler);
    for (const auto& h : targets) {
        const bool stillInstalled = std::any_of(
            locals_.begin(), locals_.end(), [&h](const auto& l) { return l.second.handler == h; });
        if (stillInstalled)
            (*h)(e); // what the handler hands on is Qt's event itself, unchanged
    }
}

} // namespace platform
