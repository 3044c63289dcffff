#pragma once

// An independent witness for X tests: an XInput2 raw-event listener on a connection of its own,
// which writes what the server delivered as a transcript ("move 100,200", "down 1", "up 3",
// "key down 38", "key up 38"). Raw motion from XTest carries the absolute root position; a move to
// the position last reported is left out.

#include "support/x_clients.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cmath>
#include <string>
#include <vector>

namespace testsupport {

class XiObserver {
public:
    explicit XiObserver(const std::string& display)
        : owned_(openRawEventConnection(display,
                                        {XI_RawMotion, XI_RawButtonPress, XI_RawButtonRelease,
                                         XI_RawKeyPress, XI_RawKeyRelease},
                                        &opcode_)),
          dpy_(owned_.get()) {}
    XiObserver(const XiObserver&) = delete;
    XiObserver& operator=(const XiObserver&) = delete;

    bool ok() const { return dpy_ != nullptr; }
    Display* display() const { return dpy_; }

    // Waits until at least `n` entries have been seen (or the time-out) and hands over all
    // entries seen so far.
    std::vector<std::string> take(std::size_t n, int timeoutMs = 5000) {
        return seen_.take(dpy_, n, timeoutMs, [this] { read(); });
    }
    static std::string join(const std::vector<std::string>& v) { return joinEntries(v); }

    using Pointer = PointerState;
    Pointer pointer() const { return queryPointer(dpy_); }
    bool keyDown(int keycode) const {
        for (const int k : keysDown(dpy_))
            if (k == keycode)
                return true;
        return false;
    }
    bool anyKeyDown() const { return !keysDown(dpy_).empty(); }

private:
    void read() {
        while (XPending(dpy_) > 0) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            XGenericEventCookie* c = &ev.xcookie;
            if (c->type != GenericEvent || c->extension != opcode_ || !XGetEventData(dpy_, c))
                continue;
            const auto* raw = static_cast<const XIRawEvent*>(c->data);
            std::string entry;
            switch (c->evtype) {
            case XI_RawMotion: {
                double v[2] = {0, 0};
                const double* values = raw->valuators.values;
                for (int i = 0; i < raw->valuators.mask_len * 8; ++i) {
                    if (!XIMaskIsSet(raw->valuators.mask, i))
                        continue;
                    if (i < 2)
                        v[i] = *values;
                    ++values;
                }
                entry = "move " + std::to_string(std::lround(v[0])) + "," +
                        std::to_string(std::lround(v[1]));
                break;
            }
            case XI_RawButtonPress:
                entry = "down " + std::to_string(raw->detail);
                break;
            case XI_RawButtonRelease:
                entry = "up " + std::to_string(raw->detail);
                break;
            case XI_RawKeyPress:
                entry = "key down " + std::to_string(raw->detail);
                break;
            case XI_RawKeyRelease:
                entry = "key up " + std::to_string(raw->detail);
                break;
            default:
                break;
            }
            XFreeEventData(dpy_, c);
            if (!entry.empty())
                seen_.add(std::move(entry));
        }
    }

    int opcode_ = 0;
    platform::x11::DisplayPtr owned_;
    Display* dpy_ = nullptr;
    Transcript seen_;
};

} // namespace testsupport
