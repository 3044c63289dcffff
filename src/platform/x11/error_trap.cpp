#include "platform/x11/error_trap.h"

#include "platform/services.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::x11 {

struct ErrorTrapAccess {
    static _XDisplay* display(const ErrorTrap& t) { return t.dpy_; }
    static void keep(ErrorTrap& t, const XError& e) {
        if (!t.first_)
            t.first_ = e;
        ++t.count_;
    }
};

namespace {

// Xlib has one error handler for the whole process; the traps share it.
std::mutex gMutex;
std::vector<ErrorTrap*> gTraps; // innermost last
XErrorHandler gPrevious = nullptr;

int onError(Display* d, XErrorEvent* e) {
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(gMutex);
        const auto it = std::find_if(gTraps.rbegin(), gTraps.rend(), [d](const ErrorTrap* t) {
            return ErrorTrapAccess::display(*t) == d;
        });
        if (it != gTraps.rend()) {
            ErrorTrapAccess::keep(
                **it, XError{e->error_code, e->request_code, e->minor_code, e->resourceid});
            return 0;
        }
        previous = gPrevious;
    }
    return previous ? previous(d, e) : 0;
}

} // namespace

ErrorTrap::ErrorTrap(_XDisplay* display) : dpy_(display) {
    std::lock_guard lock(gMutex);
    if (gTraps.empty())
        gPrevious = XSetErrorHandler(&onError);
    gTraps.push_back(this);
}

ErrorTrap::~ErrorTrap() {
    std::lock_guard lock(gMutex);
    gTraps.erase(std::find(gTraps.begin(), gTraps.end(), this));
    if (gTraps.empty())
        XSetErrorHandler(gPrevious);
}

std::string ErrorTrap::describe(_XDisplay* display, const XError& e) {
    char text[256] = {};
    XGetErrorText(display, e.errorCode, text, sizeof text);
    return std::string(text) + ", request " + std::to_string(e.requestCode) + "." +
           std::to_string(e.minorCode);
}

void ErrorReporter::report(_XDisplay* display, const ErrorTrap& trap) {
    const std::optional<XError>& e = trap.first();
    if (!e || !told_.emplace(e->errorCode, e->requestCode).second)
        return;
    if (Console* console = services().console)
        console->log("X error while " + doing_ + ": " + ErrorTrap::describe(display, *e));
}

} // namespace platform::x11
