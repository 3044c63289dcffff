#include "platform/x11/display_check.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace platform::x11 {

std::optional<std::string> displayProblem(const char* displayName) {
    const char* name = displayName ? displayName : std::getenv("DISPLAY");
    if (!name || !*name)
        return std::string("no X display: DISPLAY is not set");
    const std::string quoted = std::string("\"") + name + "\"";
    Display* d = XOpenDisplay(name);
    if (!d)
        return "cannot open X display " + quoted + ": no X server answers there";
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
