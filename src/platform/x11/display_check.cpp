#include "platform/x11/display_check.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform::x11 {

std::optional<std::string> displayProblem(const char* displayName) {
    const char* name = displayName ? displayName : std::getenv("DISPLAY");
    if (!name || !*name)
        return std::string("no X display: DISPLAY is not set");
    const std::string quoted = std::string("\"") + name + "\"";
    // Xlib writes its own reason for a refused connection to standard error; the one line below
    // says it, so keep Xlib's out of the way while connecting.
    const int savedErr = dup(STDERR_FILENO);
    if (savedErr >= 0) {
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devNull >= 0) {
            dup2(devNull, STDERR_FILENO);
            close(devNull);
        }
    }
    Display* d = XOpenDisplay(name);
    if (savedErr >= 0) {
        dup2(savedErr, STDERR_FILENO);
        close(savedErr);
    }
    if (!d)
        return "cannot open X display " + quoted +
               ": no X server answers there, or it refuses this client";
    std::optional<std::string> problem;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0, opcode = 0;
    if (!XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor)) {
        problem = "X display " + quoted + " lacks the XTEST extension (needed to post input)";
    } else {
        int xiMajor = 2, xiMinor = 2;
        if (!XQueryExtension(d, "XInputExtension", &opcode, &eventBase, &errorBase) ||
            XIQueryVersion(d, &xiMajor, &xiMinor) != Success || (xiMajor * 1000 + xiMinor) < 2002)
            problem =
                "X display " + quoted + " lacks XInput 2.2 (needed to watch input and hot keys)";
    }
    XCloseDisplay(d);
    return problem;
}

} // namespace platform::x11
