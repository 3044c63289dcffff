#pragma once

// Owners for what Xlib and the system hand out, each released exactly once by its destructor:
// connections (XCloseDisplay), Xlib's allocations (XFree), windows a connection made
// (XDestroyWindow). Xlib's headers stay out of this one.

#include <memory>

struct _XDisplay; // Xlib's Display

namespace platform::x11 {

struct DisplayCloser {
    void operator()(_XDisplay* d) const;
};
// An open connection; closing it also frees every resource the connection made.
using DisplayPtr = std::unique_ptr<_XDisplay, DisplayCloser>;

struct XFreeDeleter {
    void operator()(void* p) const;
};
// Memory Xlib allocated for the caller (XQueryTree's children, XGetWindowProperty's data).
template <typename T> using XPtr = std::unique_ptr<T, XFreeDeleter>;

// A window made on `display`, destroyed with its holder (the connection must outlive it).
class WindowHolder {
public:
    WindowHolder() = default;
    WindowHolder(_XDisplay* display, unsigned long window) : dpy_(display), window_(window) {}
    ~WindowHolder() { reset(); }
    WindowHolder(WindowHolder&& other) noexcept : dpy_(other.dpy_), window_(other.release()) {}
    WindowHolder& operator=(WindowHolder&& other) noexcept;
    WindowHolder(const WindowHolder&) = delete;
    WindowHolder& operator=(const WindowHolder&) = delete;

    unsigned long get() const { return window_; }
    unsigned long release() {
        const unsigned long w = window_;
        window_ = 0;
        return w;
    }
    void reset();

private:
    _XDisplay* dpy_ = nullptr;
    unsigned long window_ = 0;
};

} // namespace platform::x11
