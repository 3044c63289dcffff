#include "platform/x11/xi2_global_monitor.h"

#include "platform/x11/error_trap.h"
#include "platform/x11/key_table.h"
#include "platform/x11/resources.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>

namespace platform::x11 {

namespace {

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
                return InputEvent{press ? kLeftMouseDown : kLeftMouseUp, 0};
            }
            if (detail == 3) {
                right_ = press;
                return InputEvent{press ? kRightMouseDown : kRightMouseUp, 0};
            }
            return std::nullopt; // middle, wheel, back and forward
        }
        case XI_RawMotion:
            return InputEvent{left_    ? kLeftMouseDragged
                              : right_ ? kRightMouseDragged
                                       : kMouseMoved,
                              0};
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
            return InputEvent{isModifierVirtualKey(code) ? kFlagsChanged
                              : press                    ? kKeyDown
                                                         : kKeyUp,
                              code, press};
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
    std::uint64_t wanted = ~0ULL;
    ErrorReporter reporter{"watching global input"};
    bool motionSelected = false;

    // Our top-level windows, watched on this connection for pointer crossings and focus
    // changes: those arrive in order with the raw events, so telling whether an event goes to
    // us needs no question to the server while nothing changes.
    struct Watched {
        Window window = 0;
        bool pointerIn = false;
    };
    std::vector<Watched> watched;
    enum class Focus { Unknown, Ours, UnderPointer, Elsewhere };
    Focus focus = Focus::Unknown;

    // Buttons and keys always, so the held state stays right; motion, a flood at times, only
    // while some monitor wants it.
    void selectRaw(bool motion) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        if (motion)
            XISetMask(bits, XI_RawMotion);
        // Master devices only: XIAllDevices would deliver every event twice (slave and master).
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(dpy.get(), root, &mask, 1);
        motionSelected = motion;
    }

    // Windows may vanish at any moment: errors about them are expected and kept quiet.
    Window rootChildOf(Window w) const {
        ErrorTrap trap(dpy.get());
        for (int depth = 0; depth < 64 && w != 0; ++depth) {
            Window rootRet = 0, parent = 0;
            Window* children = nullptr;
            unsigned n = 0;
            const Status ok = XQueryTree(dpy.get(), w, &rootRet, &parent, &children, &n);
            const XPtr<Window> owned(children);
            if (!ok)
                return 0;
            if (parent == root || parent == 0)
                return w;
            w = parent;
        }
        return 0;
    }

    Watched* findWatched(Window w) {
        for (Watched& x : watched)
            if (x.window == w)
                return &x;
        return nullptr;
    }

    // Brings the watched set up to date with the application's windows. Asks the server
    // nothing unless a window is new: then one walk down from the root finds the pointer.
    void refreshWindows() {
        std::vector<unsigned long> ids;
        if (ownWindows)
            ids = ownWindows();
        std::vector<Watched> next;
        bool added = false;
        for (const unsigned long id : ids) {
            if (const Watched* w = findWatched(id)) {
                next.push_back(*w);
            } else {
                next.push_back(Watched{id, false});
                added = true;
            }
        }
        const bool changed = added || next.size() != watched.size();
        watched = std::move(next);
        if (!changed)
            return;
        focus = Focus::Unknown;
        if (!added)
            return;
        // Windows may vanish at any moment; the replies below bring in any error for them.
        ErrorTrap trap(dpy.get());
        for (const Watched& w : watched)
            XSelectInput(dpy.get(), w.window, EnterWindowMask | LeaveWindowMask | FocusChangeMask);
        for (Watched& w : watched)
            w.pointerIn = false;
        Window at = root;
        for (int depth = 0; depth < 16 && at != 0; ++depth) {
            Window rootRet = 0, child = 0;
            int rx = 0, ry = 0, wx = 0, wy = 0;
            unsigned mask = 0;
            if (!XQueryPointer(dpy.get(), at, &rootRet, &child, &rx, &ry, &wx, &wy, &mask))
                break;
            if (Watched* w = findWatched(child)) {
                w->pointerIn = true;
                break;
            }
            at = child;
        }
    }

    void onCrossing(const XCrossingEvent& c) {
        // Moving into or out of one of the window's own children keeps the pointer in it.
        if (Watched* w = findWatched(c.window))
            w->pointerIn = c.type == EnterNotify || c.detail == NotifyInferior;
    }

    bool wants(std::uint32_t type) const { return selectsEvent(wanted, type); }

    // The server sends a move's crossings of our windows right after the move itself: take
    // them first, so the move counts where it ends. Reads only what has already arrived.
    void takeCrossings() {
        Display* d = dpy.get();
        while (XEventsQueued(d, QueuedAfterReading) > 0) {
            XEvent next;
            XPeekEvent(d, &next);
            if (next.type != EnterNotify && next.type != LeaveNotify)
                return;
            XNextEvent(d, &next);
            onCrossing(next.xcrossing);
        }
    }

    void onFocus(const XFocusChangeEvent& f) {
        const bool pointerDetail = f.detail == NotifyPointer || f.detail == NotifyPointerRoot ||
                                   f.detail == NotifyDetailNone;
        if (f.window == root && f.type == FocusIn && f.detail == NotifyPointerRoot) {
            focus = Focus::UnderPointer;
        } else if (findWatched(f.window) && !pointerDetail) {
            if (f.type == FocusIn)
                focus = Focus::Ours;
            else if (f.detail != NotifyInferior) // into a child of ours keeps it ours
                focus = Focus::Elsewhere;        // until a FocusIn that follows says otherwise
        } else {
            focus = Focus::Unknown;
        }
    }

    Focus queryFocus() const {
        Window f = 0;
        int revert = 0;
        XGetInputFocus(dpy.get(), &f, &revert);
        // The root as focus, like PointerRoot, sends keys to the window under the pointer.
        if (f == static_cast<Window>(PointerRoot) || f == root)
            return Focus::UnderPointer;
        if (f == None)
            return Focus::Elsewhere;
        for (const Watched& w : watched)
            if (w.window == f)
                return Focus::Ours;
        // A child of one of ours, or a window manager's frame around one.
        const Window top = rootChildOf(f);
        for (const Watched& w : watched)
            if (top != 0 && (w.window == top || rootChildOf(w.window) == top))
                return Focus::Ours;
        return Focus::Elsewhere;
    }

    bool pointerInOurs() const {
        return std::any_of(watched.begin(), watched.end(),
                           [](const Watched& w) { return w.pointerIn; });
    }

    // `refreshed`: whether this drained batch has looked at the application's windows yet.
    bool goesToUs(const InputEvent& e, bool& refreshed) {
        if (!refreshed) {
            refreshWindows();
            refreshed = true;
        }
        if (watched.empty())
            return false;
        if (!selectsEvent(kKeyboardEventMask, e.type))
            return pointerInOurs();
        if (focus == Focus::Unknown)
            focus = queryFocus();
        if (focus == Focus::UnderPointer) // keys go to the window under the pointer
            return pointerInOurs();
        return focus == Focus::Ours;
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
    state->dpy = std::move(dpy);
    Display* d = state->dpy.get();
    ErrorTrap trap(d);
    state->selectRaw(true);
    // Focus moving to and from PointerRoot shows on the root.
    XSelectInput(d, state->root, FocusChangeMask);

    // Buttons held when we start make the first moves drags.
    Window rootRet = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned buttons = 0;
    if (XQueryPointer(d, state->root, &rootRet, &child, &rx, &ry, &wx, &wy, &buttons))
        state->translator.setButtons(buttons & Button1Mask, buttons & Button3Mask);
    // Likewise keys held when we start: their releases are events.
    char keys[32] = {};
    XQueryKeymap(d, keys);
    for (int k = 0; k < 256; ++k)
        if ((static_cast<unsigned char>(keys[k / 8]) >> (k % 8)) & 1U)
            state->translator.setKeyDown(k);
    // Windows watched from the start have their crossings in order from the start.
    state->refreshWindows();
    XSync(d, False);
    ErrorReporter("opening the global input monitor").report(d, trap);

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

void Xi2GlobalMonitor::setWanted(std::uint64_t mask) {
    State& s = *d_;
    s.wanted = mask;
    const bool motion = (mask & kMotionEventMask) != 0;
    if (motion != s.motionSelected) {
        s.selectRaw(motion);
        XFlush(s.dpy.get());
    }
}

void Xi2GlobalMonitor::drain() {
    const std::shared_ptr<bool> alive = d_->alive;
    State& s = *d_;
    Display* dpy = s.dpy.get();
    // A burst is handled in slices so the rest of the loop (painting, timers) runs between them.
    constexpr int kMaxPerPass = 256;
    int handled = 0;
    bool refreshed = false;
    // Errors of requests without replies (selections) come in with the events.
    ErrorTrap trap(dpy);
    while (XPending(dpy) > 0) {
        if (++handled > kMaxPerPass) {
            s.reporter.report(dpy, trap);
            QMetaObject::invokeMethod(
                s.notifier.get(), [this] { drain(); }, Qt::QueuedConnection);
            return;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == EnterNotify || ev.type == LeaveNotify) {
            s.onCrossing(ev.xcrossing);
            continue;
        }
        if (ev.type == FocusIn || ev.type == FocusOut) {
            s.onFocus(ev.xfocus);
            continue;
        }
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != s.opcode ||
            !XGetEventData(dpy, cookie))
            continue;
        const int evtype = cookie->evtype;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        const int detail = raw->detail;
        const int flags = raw->flags;
        XFreeEventData(dpy, cookie);

        // Translated first, so held buttons and keys stay known; what no monitor asked for goes
        // no further.
        const std::optional<InputEvent> e = s.translator.translate(evtype, detail, flags);
        if (!e || !s.wants(e->type))
            continue;
        if (selectsEvent(kMotionEventMask, e->type))
            s.takeCrossings();
        if (s.goesToUs(*e, refreshed))
            continue;
        const Handler handler = s.handler; // the call may destroy s
        handler(*e);
        if (!*alive) // the handler destroyed us
            return;
    }
    s.reporter.report(dpy, trap);
}

} // namespace platform::x11
