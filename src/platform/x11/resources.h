#pragma once

// Owners for what Xlib and the system hand out, each released exactly once by its destructor:
// connections (XCloseDisplay), Xlib's allocations (XFree), windows a connection made
// (XDestroyWindow) and file descriptors (close). Xlib's headers stay out of this one.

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

// A file descriptor, closed with its holder; -1 holds nothing.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

} // namespace platform::x11
