#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>

struct _XDisplay; // Xlib's Display

namespace platform::x11 {

// One X error as the server reported it.
struct XError {
    int errorCode = 0;   // BadValue, BadWindow, ...
    int requestCode = 0; // the failed request's major opcode
    int minorCode = 0;   // an extension's own request number
    unsigned long resource = 0;
};

// While alive, errors on `display` are kept here instead of reaching Xlib's handler (whose
// default ends the process); errors on other connections go on to the handler in place before.
// An error arrives when the connection next reads: at a reply, or at XEventsQueued / XPending.
// Traps nest; the innermost one on a connection catches. Main thread and helper threads alike.
class ErrorTrap {
public:
    explicit ErrorTrap(_XDisplay* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // The first error caught, and how many there were.
    const std::optional<XError>& first() const { return first_; }
    int count() const { return count_; }

    // "BadWindow (invalid Window parameter), request 4.0"
    static std::string describe(_XDisplay* display, const XError& e);

private:
    friend struct ErrorTrapAccess;
    _XDisplay* dpy_;
    std::optional<XError> first_;
    int count_ = 0;
};

// Tells the console's log of what a trap caught, once for each kind of error (code and
// request), so a failing request repeated a thousand times is one line:
// "X error while posting input: BadValue (integer parameter out of range for operation),
// request 132.2".
class ErrorReporter {
public:
    explicit ErrorReporter(std::string doing) : doing_(std::move(doing)) {}
    void report(_XDisplay* display, const ErrorTrap& trap);

private:
    std::string doing_;
    std::set<std::pair<int, int>> told_;
};

} // namespace platform::x11
