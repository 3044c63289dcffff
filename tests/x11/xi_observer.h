#pragma once

// An independent witness for X tests: an XInput2 raw-event listener on a connection of its own,
// which writes what the server delivered as a transcript ("move 100,200", "down 1", "up 3",
// "key down 38", "key up 38"). Raw motion from XTest carries the absolute root position; a move to
// the position last reported is left out.

#include "platform/x11/resources.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <chrono>
#include <cmath>
#include <poll.h>
#include <string>
#include <vector>

namespace testsupport {

class XiObserver {
public:
    explicit XiObserver(const std::string& display) {
        owned_.reset(XOpenDisplay(display.c_str()));
        dpy_ = owned_.get();
        if (!dpy_)
            return;
        int event = 0, error = 0;
        int major = 2, minor = 2;
        if (!XQueryExtension(dpy_, "XInputExtension", &opcode_, &event, &error) ||
            XIQueryVersion(dpy_, &major, &minor) != Success) {
            owned_.reset();
            dpy_ = nullptr;
            return;
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawMotion);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(dpy_, DefaultRootWindow(dpy_), &mask, 1);
        XSync(dpy_, False);
    }
    XiObserver(const XiObserver&) = delete;
    XiObserver& operator=(const XiObserver&) = delete;

    bool ok() const { return dpy_ != nullptr; }
    Display* display() const { return dpy_; }

    // Waits until at least `n` entries have been seen (or the time-out) and hands over all
    // entries seen so far.
    std::vector<std::string> take(std::size_t n, int timeoutMs = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            read();
            if (seen_.size() >= n || std::chrono::steady_clock::now() >= deadline)
                break;
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, 20);
        }
        std::vector<std::string> out;
        out.swap(seen_);
        return out;
    }
    static std::string join(const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& e : v)
            s += (s.empty() ? "" : " | ") + e;
        return s;
    }

    struct Pointer {
        int x = 0;
        int y = 0;
        unsigned mask = 0;
    };
    Pointer pointer() const {
        Window root = 0, child = 0;
        int wx = 0, wy = 0;
        Pointer p;
        XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &p.x, &p.y, &wx, &wy, &p.mask);
        return p;
    }
    bool keyDown(int keycode) const {
        char keys[32] = {};
        XQueryKeymap(dpy_, keys);
        return (static_cast<unsigned char>(keys[keycode / 8]) >> (keycode % 8)) & 1U;
    }
    bool anyKeyDown() const {
        for (int k = 8; k < 256; ++k)
            if (keyDown(k))
                return true;
        return false;
    }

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
            if (entry.empty())
                continue;
            if (entry.rfind("move", 0) == 0) {
                if (entry == lastMove_)
                    continue;
                lastMove_ = entry;
            }
            seen_.push_back(entry);
        }
    }

    platform::x11::DisplayPtr owned_;
    Display* dpy_ = nullptr;
    int opcode_ = 0;
    std::vector<std::string> seen_;
    std::string lastMove_;
};

} // namespace testsupport
