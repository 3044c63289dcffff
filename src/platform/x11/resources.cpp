#include "platform/x11/resources.h"

#include <X11/Xlib.h>

namespace platform::x11 {

void DisplayCloser::operator()(_XDisplay* d) const {
    if (d)
        XCloseDisplay(d);
}

void XFreeDeleter::operator()(void* p) const {
    if (p)
        XFree(p);
}

WindowHolder& WindowHolder::operator=(WindowHolder&& other) noexcept {
    if (this != &other) {
        reset();
        dpy_ = other.dpy_;
        window_ = other.release();
    }
    return *this;
}

void WindowHolder::reset() {
    if (dpy_ && window_ != 0)
        XDestroyWindow(dpy_, window_);
    window_ = 0;
}

} // namespace platform::x11
