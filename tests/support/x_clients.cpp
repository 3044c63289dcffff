#include "support/x_clients.h"

#include <X11/extensions/XInput2.h>

#include <chrono>
#include <poll.h>
#include <utility>

namespace testsupport {

ClientWindow::ClientWindow(const std::string& display, int x, int y, int width, int height,
                           long eventMask, std::optional<unsigned long> background, bool mapped)
    : dpy_(XOpenDisplay(display.c_str())) {
    Display* d = dpy_.get();
    if (!d)
        return;
    XSetWindowAttributes a{};
    unsigned long valueMask = CWOverrideRedirect;
    a.override_redirect = True;
    if (eventMask != NoEventMask) {
        a.event_mask = eventMask;
        valueMask |= CWEventMask;
    }
    if (background) {
        a.background_pixel = *background;
        valueMask |= CWBackPixel;
    }
    win_ = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                         CopyFromParent, valueMask, &a);
    if (mapped)
        show();
}

void ClientWindow::show() {
    XMapRaised(dpy_.get(), win_);
    XSync(dpy_.get(), False);
}

void ClientWindow::hide() {
    XUnmapWindow(dpy_.get(), win_);
    XSync(dpy_.get(), False);
}

void ClientWindow::focus() {
    XSetInputFocus(dpy_.get(), win_, RevertToPointerRoot, CurrentTime);
    XSync(dpy_.get(), False);
}

void ClientWindow::raiseAndFocus() {
    XRaiseWindow(dpy_.get(), win_);
    focus();
}

void ClientWindow::sync() {
    XSync(dpy_.get(), False);
}

void ClientWindow::drain(const std::function<void(const XEvent&)>& f) {
    while (XPending(dpy_.get()) > 0) {
        XEvent ev;
        XNextEvent(dpy_.get(), &ev);
        f(ev);
    }
}

void Transcript::add(std::string entry) {
    if (entry.rfind("move", 0) == 0) {
        if (entry == lastMove_)
            return;
        lastMove_ = entry;
    }
    seen_.push_back(std::move(entry));
}

std::vector<std::string> Transcript::take(Display* dpy, std::size_t n, int timeoutMs,
                                          const std::function<void()>& read) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        read();
        if (seen_.size() >= n || std::chrono::steady_clock::now() >= deadline)
            break;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 20);
    }
    return std::exchange(seen_, {});
}

std::string joinEntries(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v)
        s += (s.empty() ? "" : " | ") + e;
    return s;
}

platform::x11::DisplayPtr openRawEventConnection(const std::string& display,
                                                 std::initializer_list<int> types, int* opcode) {
    platform::x11::DisplayPtr owned(XOpenDisplay(display.c_str()));
    Display* d = owned.get();
    if (!d)
        return {};
    int op = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(d, "XInputExtension", &op, &event, &error) ||
        XIQueryVersion(d, &major, &minor) != Success)
        return {};
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    for (const int t : types)
        XISetMask(bits, t);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
    XSync(d, False);
    if (opcode)
        *opcode = op;
    return owned;
}

PointerState queryPointer(Display* dpy) {
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    PointerState p;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &p.x, &p.y, &wx, &wy, &p.mask);
    return p;
}

std::vector<int> keysDown(Display* dpy) {
    char keys[32] = {};
    XQueryKeymap(dpy, keys);
    std::vector<int> down;
    for (int k = 8; k < 256; ++k)
        if ((static_cast<unsigned char>(keys[k / 8]) >> (k % 8)) & 1U)
            down.push_back(k);
    return down;
}

} // namespace testsupport
