#include "platform/x11/xi2_global_monitor.h"

#include "platform/x11/key_table.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <optional>
#include <set>

namespace platform::x11 {

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Queries about windows that may vanish at any moment must not end the process through Xlib's
// default error handler. Only replies are read inside it, so no error can arrive late.
class ErrorTrap {
public:
    ErrorTrap() : previous_(XSetErrorHandler(&ErrorTrap::ignore)) {}
    ~ErrorTrap() { XSetErrorHandler(previous_); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    static int ignore(Display*, XErrorEvent*) { return 0; }
    XErrorHandler previous_;
};

// Raw events to event types, with the button and key state raw events leave to their reader.
class RawTranslator {
public:
    void setButtons(bool left, bool right) {
        left_ = left;
        right_ = right;
    }
    void setKeyDown(int keycode) { down_.insert(keycode); }

    std::optional<InputEvent> translate(int evtype, int detail, int flags) {
        switch (evtype) {
        case XI_RawButtonPress:
        case XI_RawButtonRelease: {
            const bool press = evtype == XI_RawButtonPress;
            if (detail == 1) {
                left_ = press;
                return InputEvent{press ? 1U : 2U, 0};
            }
            if (detail == 3) {
                right_ = press;
                return InputEvent{press ? 3U : 4U, 0};
            }
            return std::nullopt; // middle, wheel, back and forward
        }
        case XI_RawMotion:
            return InputEvent{left_ ? 6U : right_ ? 7U : 5U, 0};
        case XI_RawKeyPress:
        case XI_RawKeyRelease: {
            const bool press = evtype == XI_RawKeyPress;
            // Raw events come before the server's own key state check: a press of a key already
            // down is auto-repeat, and a release of a key that is up (some clients send two)
            // reaches no application, so neither is an event here.
            if (press) {
                if ((flags & XIKeyRepeat) || !down_.insert(detail).second)
                    return std::nullopt;
            } else if (down_.erase(detail) == 0) {
                return std::nullopt;
            }
            const int vk = virtualKeyForXKeycode(detail);
            if (vk < 0)
                return std::nullopt;
            const auto code = static_cast<std::uint16_t>(vk);
            return InputEvent{isModifierVirtualKey(code) ? 12U : press ? 10U : 11U, code, press};
        }
        default:
            return std::nullopt;
        }
    }

private:
    bool left_ = false;
    bool right_ = false;
    std::set<int> down_;
};

} // namespace

struct Xi2GlobalMonitor::State {
    DisplayPtr dpy;
    Window root = 0;
    int opcode = 0;
    Handler handler;
    OwnWindows ownWindows;
    RawTranslator translator;
    std::unique_ptr<QSocketNotifier> notifier;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    Window rootChildOf(Window w) const {
        ErrorTrap trap;
        for (int depth = 0; depth < 64 && w != 0; ++depth) {
            Window rootRet = 0, parent = 0;
            Window* children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(dpy.get(), w, &rootRet, &parent, &children, &n))
                return 0;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                return w;
            w = parent;
        }
        return 0;
    }

    // `top` is a child of the root (a top-level, or a window manager's frame around one).
    bool isOurTopLevel(Window top, const std::vector<unsigned long>& ours) const {
        if (top == 0)
            return false;
        for (const unsigned long w : ours)
            if (w == top || rootChildOf(w) == top)
                return true;
        return false;
    }

    Window topLevelUnderPointer() const {
        Window rootRet = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        if (!XQueryPointer(dpy.get(), root, &rootRet, &child, &rx, &ry, &wx, &wy, &mask))
            return 0;
        return child;
    }

    bool goesToUs(const InputEvent& e) const {
        if (!ownWindows)
            return false;
        const std::vector<unsigned long> ours = ownWindows();
        if (ours.empty())
            return false;
        if (e.type >= 1 && e.type <= 7)
            return isOurTopLevel(topLevelUnderPointer(), ours);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy.get(), &focus, &revert);
        if (focus == PointerRoot) // keys go to the window under the pointer
            return isOurTopLevel(topLevelUnderPointer(), ours);
        if (focus == None)
            return false;
        return isOurTopLevel(rootChildOf(focus), ours);
    }
};

std::unique_ptr<Xi2GlobalMonitor> Xi2GlobalMonitor::open(const std::string& displayName,
                                                         Handler handler, OwnWindows ownWindows) {
    DisplayPtr dpy(XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str()));
    if (!dpy)
        return nullptr;
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (!XQueryExtension(dpy.get(), "XInputExtension", &opcode, &firstEvent, &firstError))
        return nullptr;
    int major = 2, minor = 2;
    if (XIQueryVersion(dpy.get(), &major, &minor) != Success || major < 2)
        return nullptr;

    auto state = std::make_unique<State>();
    state->root = DefaultRootWindow(dpy.get());
    state->opcode = opcode;
    state->handler = std::move(handler);
    state->ownWindows = std::move(ownWindows);

    // Master devices only: XIAllDevices would deliver every event twice (slave and master).
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(dpy.get(), state->root, &mask, 1);

    // Buttons held when we start make the first moves drags.
    Window rootRet = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned buttons = 0;
    if (XQueryPointer(dpy.get(), state->root, &rootRet, &child, &rx, &ry, &wx, &wy, &buttons))
        state->translator.setButtons(buttons & Button1Mask, buttons & Button3Mask);
    // Likewise keys held when we start: their releases are events.
    char keys[32] = {};
    XQueryKeymap(dpy.get(), keys);
    for (int k = 0; k < 256; ++k)
        if ((static_cast<unsigned char>(keys[k / 8]) >> (k % 8)) & 1U)
            state->translator.setKeyDown(k);
    XSync(dpy.get(), False);

    state->dpy = std::move(dpy);
    std::unique_ptr<Xi2GlobalMonitor> monitor(new Xi2GlobalMonitor(std::move(state)));
    Xi2GlobalMonitor* self = monitor.get();
    State& s = *self->d_;
    s.notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(s.dpy.get()), QSocketNotifier::Read);
    QObject::connect(s.notifier.get(), &QSocketNotifier::activated, s.notifier.get(),
                     [self] { self->drain(); });
    // A round trip on this connection can pull events into Xlib's queue without the socket
    // becoming readable again, so drain once more whenever the loop is about to sleep.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, s.notifier.get(),
                         [self] { self->drain(); });
    return monitor;
}

Xi2GlobalMonitor::Xi2GlobalMonitor(std::unique_ptr<State> state) : d_(std::move(state)) {}

Xi2GlobalMonitor::~Xi2GlobalMonitor() {
    *d_->alive = false;
    d_->notifier.reset();
}

void Xi2GlobalMonitor::drain() {
    const std::shared_ptr<bool> alive = d_->alive;
    State& s = *d_;
    Display* dpy = s.dpy.get();
    // A burst is handled in slices so the rest of the loop (painting, timers) runs between them.
    constexpr int kMaxPerPass = 256;
    int handled = 0;
    while (XPending(dpy) > 0) {
        if (++handled > kMaxPerPass) {
            QMetaObject::invokeMethod(
                s.notifier.get(), [this] { drain(); }, Qt::QueuedConnection);
            return;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != s.opcode ||
            !XGetEventData(dpy, cookie))
            continue;
        const int evtype = cookie->evtype;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        const int detail = raw->detail;
        const int flags = raw->flags;
        XFreeEventData(dpy, cookie);

        const std::optional<InputEvent> e = s.translator.translate(evtype, detail, flags);
        if (!e || s.goesToUs(*e))
            continue;
        const Handler handler = s.handler; // the call may destroy s
        handler(*e);
        if (!*alive) // the handler destroyed us
            return;
    }
}

} // namespace platform::x11
