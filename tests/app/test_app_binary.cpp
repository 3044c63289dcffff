// The built application on a private X server, observed and driven by independent X clients
// (xdotool, xwininfo, a bare Xlib connection).
#include "app/app_delegate.h"
#include "app/home_tab_view_controller.h"
#include "app/storyboard/main_storyboard.h"
#include "fakes/fake_platform.h"
#include "recorder/actionlist/action_list.h"
#include "recorder/recorder_view_controller.h"
#include "support/app_on_x.h"
#include "support/xvfb.h"

#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/x_clients.h"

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
    return testsupport::commandOutput(command + " 2>/dev/null");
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

    pid_t pid() const { return pid_; }
    std::string dataDir() const { return data_.path().toStdString(); }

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

// ---------------------------------------------------------------------------------------------
// Quit signals during a playback

// Where the controls are in a window, relative to its top left: measured on the same forms in
// this process (offscreen, same fonts and style), so the test follows layout changes.
struct Layout {
    QPoint recorderTab;    // in the main window
    QPoint loadButton;     // in the main window, with the recorder tab shown
    QPoint playbackButton; // likewise
};

Layout measureLayout() {
    Layout l;
    fakes::FakePlatform p;
    app::AppDelegate delegate;
    delegate.exitLoop = [](int) {};
    p.app.setDelegate(&delegate);
    {
        app::MainStoryboard storyboard;
        p.app.setMainStoryboard(&storyboard);
        platform::WindowController* home = storyboard.instantiateInitialController();
        home->makeKeyAndOrderFront();
        QWidget* window = home->window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* tabs = dynamic_cast<app::HomeTabViewController*>(home->contentViewController());
        EXPECT_TRUE(tabs);
        if (tabs) {
            QTabBar* bar = tabs->tabBar();
            l.recorderTab = bar->mapTo(window, bar->tabRect(1).center());
            EXPECT_TRUE(tabs->selectTabViewItemAtIndex(1));
            auto* rec = dynamic_cast<recorder::RecorderViewController*>(
                tabs->tabViewItems()[1]->viewController());
            EXPECT_TRUE(rec);
            if (rec) {
                QTest::qWait(50);
                l.loadButton = rec->btnLoadFile->mapTo(window, rec->btnLoadFile->rect().center());
                l.playbackButton =
                    rec->btnPlayback->mapTo(window, rec->btnPlayback->rect().center());
            }
        }
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        p.app.setMainStoryboard(nullptr);
    }
    p.app.setDelegate(nullptr);
    return l;
}

// A window of another client that takes the focus, so the played keys and the hot-key chord go
// elsewhere than to the application; its connection also asks what the server holds down.
class OtherClient : public testsupport::ClientWindow {
public:
    explicit OtherClient(const std::string& display) : ClientWindow(display, 900, 450, 350, 300) {}
    std::vector<int> keysDown() { return testsupport::keysDown(display()); }
    bool anyButtonDown() {
        return (testsupport::queryPointer(display()).mask & testsupport::kAnyButtonMask) != 0;
    }
};

std::string join(const std::vector<int>& v) {
    std::string s;
    for (int k : v)
        s += (s.empty() ? "" : " ") + std::to_string(k);
    return s;
}

TEST(AppBinary, QuitSignalsDuringAPlaybackReleaseWhatItHoldsAndEndWithStatusZero) {
    const Layout layout = measureLayout();
    ASSERT_FALSE(layout.loadButton.isNull());
    // Ctrl, Shift, A and the left button go down, and stay down for a minute.
    const double h = 800;
    const std::vector<actionlist::Row> rows{
        {12, 59, 1000, h - 550, 0.1}, {12, 56, 1000, h - 550, 0}, {10, 0, 1000, h - 550, 0},
        {1, 0, 1000, h - 550, 0},     {2, 0, 1000, h - 550, 60},  {11, 0, 1000, h - 550, 0},
        {12, 56, 1000, h - 550, 0},   {12, 59, 1000, h - 550, 0},
    };
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const std::string list = files.filePath("held.plist").toStdString();
    ASSERT_FALSE(actionlist::writeActionListFile(list, rows).has_value());
    const std::vector<int> held{37, 38, 50}; // Control_L, a, Shift_L

    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        testsupport::XvfbServer x;
        ASSERT_TRUE(x.ok());
        RunningApp app(x);
        OtherClient other(x.display());
        ASSERT_TRUE(other.ok());
        const unsigned long win = app.mainWindow();
        ASSERT_NE(win, 0u);
        ASSERT_TRUE(app.hasFocus(win));
        const auto clickIn = [&](unsigned long w, QPoint p) {
            run("xdotool mousemove --sync --window " + std::to_string(w) + " " +
                std::to_string(p.x()) + " " + std::to_string(p.y()) + " click 1");
        };

        // Recorder tab, Load..., the file, then Playback.
        clickIn(win, layout.recorderTab);
        std::this_thread::sleep_for(300ms);
        clickIn(win, layout.loadButton);
        unsigned long dialog = 0;
        ASSERT_TRUE(waitUntil([&] {
            for (unsigned long id : visibleWindows("--class '^Pointerforge$'"))
                if (id != win)
                    dialog = id;
            return dialog != 0;
        })) << "no file dialog";
        std::this_thread::sleep_for(500ms);
        run("xdotool windowfocus --sync " + std::to_string(dialog));
        run("xdotool type --delay 20 '" + list + "'");
        std::this_thread::sleep_for(300ms);
        run("xdotool key --window " + std::to_string(dialog) + " Escape"); // a completer's popup
        run("xdotool windowfocus --sync " + std::to_string(dialog) + " key Return");
        ASSERT_TRUE(waitUntil([&] {
            return visibleWindows("--class '^Pointerforge$'").size() == 1;
        })) << "the file dialog stayed open";
        clickIn(win, layout.playbackButton);
        ASSERT_TRUE(waitUntil([&] { return !visibleWindows("--name '^Playback$'").empty(); }))
            << "no playback window";
        std::this_thread::sleep_for(300ms);

        // The S chord starts the playback while another client has the focus.
        other.raiseAndFocus();
        run("xdotool keydown super keydown alt key s sleep 0.3 keyup alt keyup super");
        ASSERT_TRUE(waitUntil([&] { return other.keysDown() == held && other.anyButtonDown(); }))
            << "held: " << join(other.keysDown());

        kill(app.pid(), signal);
        EXPECT_EQ(app.waitForExit(), std::optional<int>(0));
        EXPECT_EQ(join(other.keysDown()), "");
        EXPECT_FALSE(other.anyButtonDown());
        EXPECT_TRUE(fs::exists(app.storeFile())) << "the quit path opened the store";
    }
}

// ---------------------------------------------------------------------------------------------
// Start without a usable X display

struct Finished {
    std::optional<int> status; // none: still running after the time-out (then killed)
    std::string err;
};

// The binary with DISPLAY set to `display` (unset when none), its standard error collected.
Finished runWithDisplay(const std::optional<std::string>& display, const std::string& authFile) {
    char errPath[] = "/tmp/pf-app-stderr-XXXXXX";
    const int errFd = mkstemp(errPath);
    EXPECT_GE(errFd, 0);
    const pid_t pid = fork();
    if (pid == 0) {
        if (display)
            setenv("DISPLAY", display->c_str(), 1);
        else
            unsetenv("DISPLAY");
        setenv("XAUTHORITY", authFile.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("POINTERFORGE_UPDATE_URL", "http://127.0.0.1:1/check_update.php/", 1);
        dup2(errFd, 2);
        execl(PF_APP_BINARY, PF_APP_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    Finished f;
    waitUntil([&] {
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid)
            f.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return f.status.has_value();
    });
    if (!f.status) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::array<char, 4096> buf{};
    lseek(errFd, 0, SEEK_SET);
    for (ssize_t n; (n = read(errFd, buf.data(), buf.size())) > 0;)
        f.err.append(buf.data(), static_cast<size_t>(n));
    close(errFd);
    unlink(errPath);
    return f;
}

TEST(AppBinary, WithoutAUsableDisplayOneLineNamesItAndTheStatusIsOne) {
    testsupport::XvfbServer noXTest({"-extension", "XTEST"});
    ASSERT_TRUE(noXTest.ok());
    // A display number no server has: the lock files name the ones in use.
    int unused = 59999;
    while (fs::exists("/tmp/.X" + std::to_string(unused) + "-lock") ||
           fs::exists("/tmp/.X11-unix/X" + std::to_string(unused)))
        --unused;
    const std::string none = ":" + std::to_string(unused);
    const std::string d = noXTest.display();

    const std::string cannotOpen = "\": no X server answers there, or it refuses this client\n";
    struct Case {
        std::optional<std::string> display;
        std::string auth;
        std::string line;
    };
    const Case cases[] = {
        {std::nullopt, noXTest.authFile(), "Pointerforge: no X display: DISPLAY is not set\n"},
        {"", noXTest.authFile(), "Pointerforge: no X display: DISPLAY is not set\n"},
        {none, noXTest.authFile(), "Pointerforge: cannot open X display \"" + none + cannotOpen},
        {d, "/dev/null", "Pointerforge: cannot open X display \"" + d + cannotOpen},
        {d, noXTest.authFile(),
         "Pointerforge: X display \"" + d +
             "\" lacks the XTEST extension (needed to post input)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.value_or("(unset)") + " " + c.auth);
        const Finished f = runWithDisplay(c.display, c.auth);
        EXPECT_EQ(f.status, std::optional<int>(1));
        EXPECT_EQ(f.err, c.line);
    }
    // This server itself lets clients open windows: the check, not the server, stopped the app.
    EXPECT_NE(run("DISPLAY=" + d + " XAUTHORITY=" + noXTest.authFile() + " xdpyinfo"), "");
}

} // namespace
