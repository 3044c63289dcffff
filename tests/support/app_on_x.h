#pragma once

// Driving the application on a private X server from outside: xdotool (an independent client),
// the built binary as a child process, and the home window shown for a test. No Xlib here.

#include <QPoint>
#include <QProcessEnvironment>

#include <optional>
#include <string>

class QProcess;
class QTemporaryDir;
class QWidget;

namespace platform {
class ViewController;
class WindowController;
} // namespace platform

namespace testsupport {

// `xdotool ARGS` on $DISPLAY; a failure of the test when it fails.
void xdotool(const std::string& args);
// The standard output of a shell command.
std::string commandOutput(const std::string& command);
// xdotool's "mousemove --sync X Y click 1" at `local` in `w`, its centre when none.
std::string clickCommand(const QWidget* w, std::optional<QPoint> local = std::nullopt);
// The first visible window named exactly `title`, looked for `tries` times `pauseMs` apart; empty
// when there is none.
std::string visibleWindow(const std::string& title, int tries, int pauseMs = 20);

// The environment of a process with Qt on xcb on $DISPLAY, its data, configuration and runtime
// folders in `home`.
QProcessEnvironment xcbEnvironment(const QTemporaryDir& home);
// Starts the built application in `app` so; its standard error comes through.
void startAppOnX(QProcess& app, const QTemporaryDir& home);
// Ends a process as a session does: SIGTERM, and SIGKILL when it is still there after 5 s.
void endProcess(QProcess& p);

// Shows `home` at the top left of the screen with tab `index` selected, and returns the tab's
// controller as `T`; nullptr (and a failure) when one of them is missing.
platform::ViewController* showHomeTab(platform::WindowController& home, int index);
template <class T> T* showHomeTabAs(platform::WindowController& home, int index) {
    return dynamic_cast<T*>(showHomeTab(home, index));
}

} // namespace testsupport
