#include "platform/x11/xtest_input_synth.h"

#include "platform/event_types.h"
#include "platform/x11/key_table.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace platform::x11 {

namespace {

int toPixel(double v) {
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::lround(std::clamp(v, double{INT_MIN / 2}, double{INT_MAX / 2})));
}

} // namespace

XTestInputSynth::XTestInputSynth(const std::string& displayName, ToPixels toPixels)
    : toPixels_(std::move(toPixels)) {
    Display* d = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!d)
        return;
    dpy_.reset(d);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor))
        dpy_.reset();
}

XTestInputSynth::~XTestInputSynth() = default;

std::optional<SynthEvent> XTestInputSynth::createMouseEvent(std::uint32_t type, Point eventPoint,
                                                            std::uint32_t button) {
    if (!dpy_ || type < kLeftMouseDown || type > kRightMouseDragged)
        return std::nullopt;
    SynthEvent e;
    e.kind = SynthEvent::Kind::Mouse;
    e.type = type;
    e.point = eventPoint;
    e.button = button;
    return e;
}

std::optional<SynthEvent> XTestInputSynth::createKeyboardEvent(std::uint16_t keyCode,
                                                               bool keyDown) {
    if (!dpy_ || xKeycodeForVirtualKey(keyCode) < 0)
        return std::nullopt;
    SynthEvent e;
    e.kind = SynthEvent::Kind::Keyboard;
    e.keyCode = keyCode;
    e.keyDown = keyDown;
    return e;
}

void XTestInputSynth::post(const SynthEvent& event) {
    Display* d = dpy_.get();
    if (!d)
        return;
    // A request's error comes back later: what has arrived is read after the flush, without
    // waiting, so it shows at most one post late.
    ErrorTrap trap(d);
    // XTest's delay arguments stay 0: a delay stalls this connection's whole request stream on
    // the server; callers pace with their own timers.
    if (event.kind == SynthEvent::Kind::Mouse) {
        if (event.type < kLeftMouseDown || event.type > kRightMouseDragged)
            return;
        const Point px = toPixels_ ? toPixels_(event.point) : event.point;
        // Screen -1: coordinates on the root of the screen the pointer is on.
        XTestFakeMotionEvent(d, -1, toPixel(px.x), toPixel(px.y), CurrentTime);
        switch (event.type) {
        case kLeftMouseDown:
        case kLeftMouseUp:
            XTestFakeButtonEvent(d, 1, event.type == kLeftMouseDown ? True : False, CurrentTime);
            break;
        case kRightMouseDown:
        case kRightMouseUp:
            XTestFakeButtonEvent(d, 3, event.type == kRightMouseDown ? True : False, CurrentTime);
            break;
        default: // moves and drags: the move alone; a held button makes it a drag
            break;
        }
    } else {
        // Key events leave the pointer where it is.
        const int keycode = xKeycodeForVirtualKey(event.keyCode);
        if (keycode < 0)
            return;
        XTestFakeKeyEvent(d, static_cast<unsigned>(keycode), event.keyDown ? True : False,
                          CurrentTime);
    }
    XFlush(d);
    XEventsQueued(d, QueuedAfterReading);
    reporter_.report(d, trap);
}

bool XTestInputSynth::isKeyHeld(std::uint16_t keyCode) const {
    const int keycode = xKeycodeForVirtualKey(keyCode);
    if (!dpy_ || keycode < 0)
        return false;
    char keys[32] = {};
    ErrorTrap trap(dpy_.get());
    XQueryKeymap(dpy_.get(), keys);
    reporter_.report(dpy_.get(), trap);
    return (static_cast<unsigned char>(keys[keycode / 8]) >> (keycode % 8)) & 1U;
}

} // namespace platform::x11
