#pragma once

// Independent X clients for tests and benchmarks: another application's window, a raw XInput2
// connection, and what the server holds down. Xlib's macros (Bool, Status, None) break Qt's and
// GoogleTest's headers: include this after them.

#include "platform/x11/resources.h"

#include <X11/Xlib.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A top-level window of another application on a connection of its own, override-redirect
// (there is no window manager). The window goes with the connection.
class ClientWindow {
public:
    // At (x, y) on the root, told of `eventMask`; painted by the server in `background` when
    // given; mapped on top at once unless `mapped` is false.
    ClientWindow(const std::string& display, int x, int y, int width, int height,
                 long eventMask = NoEventMask,
                 std::optional<unsigned long> background = std::nullopt, bool mapped = true);

    bool ok() const { return dpy_ != nullptr; }
    Display* display() const { return dpy_.get(); }
    Window window() const { return win_; }
    void show();
    void hide();
    void focus();
    void raiseAndFocus();
    void sync();
    // Hands each event that has come in so far to `f`, in order, without waiting.
    void drain(const std::function<void(const XEvent&)>& f);

private:
    platform::x11::DisplayPtr dpy_;
    Window win_ = 0;
};

// Entries written as events arrive ("move 100,200", "down 1", "key up 38"): a move to where the
// last one went is left out.
class Transcript {
public:
    void add(std::string entry);
    // Calls `read` until at least `n` entries are in or `timeoutMs` has passed, waiting on the
    // connection in between, and hands over every entry so far.
    std::vector<std::string> take(Display* dpy, std::size_t n, int timeoutMs,
                                  const std::function<void()>& read);

private:
    std::vector<std::string> seen_;
    std::string lastMove_;
};

// "a | b | c"
std::string joinEntries(const std::vector<std::string>& v);

// A connection of its own that selects the XInput2 raw events `types` of every master device on
// the root window; empty when the server lacks XInput 2.2. `opcode` gets the extension's.
platform::x11::DisplayPtr openRawEventConnection(const std::string& display,
                                                 std::initializer_list<int> types,
                                                 int* opcode = nullptr);

struct PointerState {
    int x = 0; // root coordinates
    int y = 0;
    unsigned mask = 0; // buttons and modifiers held
};
inline constexpr unsigned kAnyButtonMask =
    Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
PointerState queryPointer(Display* dpy);
// The X keycodes the server holds down, from its keymap.
std::vector<int> keysDown(Display* dpy);

} // namespace testsupport
