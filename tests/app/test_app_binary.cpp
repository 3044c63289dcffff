// The built application on a private X server, observed and driven by independent X clients
// (xdotool, xwininfo, a bare Xlib connection).
#include "support/xvfb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The standard output of a shell command run against the test's display.
std::string run(const std::string& command) {
    std::string out;
    FILE* f = popen((command + " 2>/dev/null").c_str(), "r");
    if (!f)
        return out;
    std::array<char, 256> buf{};
    while (fgets(buf.data(), buf.size(), f))
        out += buf.data();
    pclose(f);
    return out;
}

// Visible windows matching an xdotool search ("--name '^Pointerforge$'").
std::vector<unsigned long> visibleWindows(const std::string& match) {
    std::vector<unsigned long> ids;
    std::istringstream in(run("xdotool search --onlyvisible " + match));
    for (unsigned long id; in >> id;)
        ids.push_back(id);
    return ids;
}

template <class F> bool waitUntil(F pred, std::chrono::milliseconds timeout = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return pred();
}

// Asks the window to close as a window manager does: WM_DELETE_WINDOW.
void sendDeleteWindow(const std::string& display, unsigned long window) {
    Display* dpy = XOpenDisplay(display.c_str());
    ASSERT_TRUE(dpy);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, window, False, NoEventMask, &ev);
    XFlush(dpy);
    XCloseDisplay(dpy);
}

// The application, started on the server with a data directory of its own.
class RunningApp {
public:
    explicit RunningApp(const testsupport::XvfbServer& x) {
        EXPECT_TRUE(data_.isValid());
        x.exportEnvironment(); // for the observers this process runs
        const std::string out = data_.filePath("stdout").toStdString();
        const std::string dataHome = data_.path().toStdString();
        pid_ = fork();
        if (pid_ == 0) {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            if (!getenv("LSAN_OPTIONS"))
                setenv("LSAN_OPTIONS",
                       "suppressions=" PF_SOURCE_DIR
                       "/tests/support/lsan.supp:print_suppressions=0",
                       1);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            execl(PF_APP_BINARY, PF_APP_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~RunningApp() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The exit status once the process has ended, or none after the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = 15s) {
        waitUntil(
            [&] {
                int st = 0;
                if (!status_ && waitpid(pid_, &st, WNOHANG) == pid_)
                    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return status_.has_value();
            },
            timeout);
        return status_;
    }

    // The main window once it is mapped and has the focus.
    unsigned long mainWindow() {
        unsigned long id = 0;
        EXPECT_TRUE(waitUntil([&] {
            const auto ids = visibleWindows("--name '^Pointerforge$'");
            id = ids.empty() ? 0 : ids.front();
            return id != 0;
        })) << "no main window mapped";
        return id;
    }

    bool hasFocus(unsigned long window) {
        return waitUntil(
            [&] { return run("xdotool getwindowfocus") == std::to_string(window) + "\n"; });
    }

    fs::path storeFile() const {
        return fs::path(data_.path().toStdString()) / "Pointerforge" / "Pointerforge.sqlite";
    }

private:
    QTemporaryDir data_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

TEST(AppBinary, StartsIntoItsActiveMainWindowAndCtrlQEndsIt) {
    testsupport::XvfbServer x;
    ASSERT_TRUE(x.ok());
    RunningApp app(x);
    const unsigned long win = app.mainWindow();
    ASSERT_NE(win, 0u);
    EXPECT_NE(run("xwininfo -id " + std::to_string(win)).find("Map State: IsViewable"),
              std::string::npos);
    EXPECT_TRUE(app.hasFocus(win)) << "the main window is the active window";
    EXPECT_FALSE(fs::exists(app.storeFile().parent_path())) << "no store at launch";

    run("xdotool key ctrl+q");
    EXPECT_EQ(app.waitForExit(), std::optional<int>(0));
    EXPECT_TRUE(fs::exists(app.storeFile())) << "the quit request opened the store";
}

TEST(AppBinary, FileMenuQuitEndsIt) {
    testsupport::XvfbServer x;
    ASSERT_TRUE(x.ok());
    RunningApp app(x);
    const unsigned long win = app.mainWindow();
    ASSERT_NE(win, 0u);
    ASSERT_TRUE(app.hasFocus(win));
    // "File" is the menu bar's first item, at the window's top left.
    unsigned long popup = 0;
    ASSERT_TRUE(waitUntil([&] {
        run("xdotool mousemove --window " + std::to_string(win) + " 15 12 click 1");
        return waitUntil(
            [&] {
                // The menu's pop-up is a window of the application's class with no name.
                for (unsigned long id : visibleWindows("--class '^Pointerforge$'"))
                    if (id != win)
                        popup = id;
                return popup != 0;
            },
            1s);
    })) << "the File menu did not open";
    // Quit is the menu's last item.
    std::map<std::string, int> g;
    std::istringstream geometry(run("xdotool getwindowgeometry --shell " + std::to_string(popup)));
    for (std::string line; std::getline(geometry, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    ASSERT_GT(g["HEIGHT"], 20);
    run("xdotool mousemove " + std::to_string(g["X"] + 20) + " " +
        std::to_string(g["Y"] + g["HEIGHT"] - 10) + " click 1");
    EXPECT_EQ(app.waitForExit(), std::optional<int>(0));
}

TEST(AppBinary, ClosingTheMainWindowIsTheQuitRequest) {
    testsupport::XvfbServer x;
    ASSERT_TRUE(x.ok());
    RunningApp app(x);
    const unsigned long win = app.mainWindow();
    ASSERT_NE(win, 0u);
    sendDeleteWindow(x.display(), win);
    EXPECT_EQ(app.waitForExit(), std::optional<int>(0));
    EXPECT_TRUE(fs::exists(app.storeFile()));
}

} // namespace
