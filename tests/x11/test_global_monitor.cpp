#include "platform/qt/real_event_monitors.h"

#include "support/xvfb.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/codes.h"

#include <cstdlib>

// Xlib last: its macros (None, Bool, Status) clash with Qt and GoogleTest.
#include "support/xi_observer.h"
#include <X11/extensions/XTest.h>

namespace {

using platform::InputEvent;
using testsupport::eventCodes;
using testsupport::XiObserver;

// Runs the Qt loop for `ms`, or until `done`.
void runLoop(int ms, const std::function<bool()>& done = {}) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done && done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// xdotool is the independent client that makes the input; the observer confirms what the server
// delivered, and our monitor (Qt offscreen: no window of ours on this display) must turn exactly
// that into event types.
struct GlobalMonitorTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        server.exportEnvironment(); // the cookie for the connections below and for xdotool
        observer.emplace(server.display());
        ASSERT_TRUE(observer->ok());
    }
    void xdotool(const std::string& args) {
        ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
    }
    // Waits until the observer has seen `rawCount` entries, then lets the monitor catch up.
    std::vector<InputEvent> collect(std::vector<InputEvent>& got, std::size_t rawCount,
                                    std::size_t expected) {
        const auto raw = observer->take(rawCount);
        EXPECT_EQ(raw.size(), rawCount) << XiObserver::join(raw);
        runLoop(3000, [&] { return got.size() >= expected; });
        runLoop(50); // anything extra would show up here
        std::vector<InputEvent> out;
        out.swap(got);
        return out;
    }
    std::optional<platform::MonitorToken> watchAll(std::vector<InputEvent>& got) {
        return monitors.addGlobalMonitor(~0ULL, [&got](const InputEvent& e) { got.push_back(e); });
    }
    testsupport::XvfbServer server;
    std::optional<XiObserver> observer;
    platform::RealEventMonitors monitors{server.display()};
};

TEST_F(GlobalMonitorTest, KeysBecomeKeyAndFlagsEvents) {
    std::vector<InputEvent> got;
    ASSERT_TRUE(watchAll(got));
    // xdotool presses Shift, A, then releases Shift twice and A. The second release of a key
    // that is up reaches no application; Pause has no virtual key code.
    xdotool("key shift+a");
    EXPECT_EQ(eventCodes(collect(got, 5, 4)), "12/56 10/0 12/56 11/0");
    xdotool("key Pause s Caps_Lock super+Right");
    EXPECT_EQ(eventCodes(collect(got, 12, 8)), "10/1 11/1 12/57 12/57 12/55 10/124 12/55 11/124");
}

TEST_F(GlobalMonitorTest, ButtonsAndMotionBecomeMouseEvents) {
    std::vector<InputEvent> got;
    ASSERT_TRUE(watchAll(got));
    // An absolute mousemove warps the pointer and makes no device motion; relative moves do.
    // The middle button and the wheel give nothing.
    xdotool("mousemove 100 100 click 1 click 3 click 2 click 4 click 5 mousemove_relative 5 5");
    EXPECT_EQ(eventCodes(collect(got, 11, 5)), "1 2 3 4 5");
    // Drags: moves while a button is held.
    xdotool("mousedown 1 mousemove_relative 4 4 mousemove_relative 3 3 mouseup 1 "
            "mousedown 3 mousemove_relative 2 2 mouseup 3 mousemove_relative 1 1");
    EXPECT_EQ(eventCodes(collect(got, 8, 8)), "1 6 6 2 3 7 4 5");
}

TEST_F(GlobalMonitorTest, RepeatedPressesAndStateHeldAtTheStart) {
    Display* d = observer->display();
    // Held before the monitor starts: Shift and the left button.
    XTestFakeKeyEvent(d, 50, True, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XSync(d, False);
    observer->take(2);
    std::vector<InputEvent> got;
    ASSERT_TRUE(watchAll(got));
    XTestFakeRelativeMotionEvent(d, 3, 3, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XTestFakeKeyEvent(d, 50, False, 0);
    // A key pressed again while down (what auto-repeat looks like) is one press.
    XTestFakeKeyEvent(d, 38, True, 0);
    XTestFakeKeyEvent(d, 38, True, 0);
    XTestFakeKeyEvent(d, 38, True, 0);
    XTestFakeKeyEvent(d, 38, False, 0);
    XSync(d, False);
    EXPECT_EQ(eventCodes(collect(got, 7, 5)), "6 2 12/56 10/0 11/0");
}

TEST_F(GlobalMonitorTest, KeyEventsTellWhetherTheKeyWentDown) {
    Display* d = observer->display();
    XTestFakeKeyEvent(d, 50, True, 0); // Shift, held before the monitor starts
    XSync(d, False);
    observer->take(1);
    std::vector<InputEvent> got;
    ASSERT_TRUE(watchAll(got));
    XTestFakeKeyEvent(d, 50, False, 0);
    XSync(d, False);
    // xdotool releases Ctrl twice; the second release reaches no application.
    xdotool("keydown ctrl key a keyup ctrl");
    const std::vector<InputEvent> expected = {
        {12, 56, false}, {12, 59, true}, {10, 0, true}, {11, 0, false}, {12, 59, false}};
    EXPECT_EQ(collect(got, 6, 5), expected);
}

TEST_F(GlobalMonitorTest, MasksSelectPerMonitorAndRemovalWorksInsideAHandler) {
    std::vector<InputEvent> keys, clicks;
    const auto keyToken =
        monitors.addGlobalMonitor(platform::eventMask({platform::kKeyDown, platform::kKeyUp}),
                                  [&](const InputEvent& e) { keys.push_back(e); });
    const auto clickToken = monitors.addGlobalMonitor(
        platform::eventMask(
            {platform::kLeftMouseDown, platform::kLeftMouseUp, platform::kFlagsChanged}),
        [&](const InputEvent& e) { clicks.push_back(e); });
    ASSERT_TRUE(keyToken && clickToken);
    xdotool("key shift+a click 1");
    EXPECT_EQ(eventCodes(collect(clicks, 7, 4)), "12/56 12/56 1 2");
    EXPECT_EQ(eventCodes(keys), "10/0 11/0");
    keys.clear();
    monitors.removeMonitor(*keyToken);
    xdotool("click 1 key b");
    EXPECT_EQ(eventCodes(collect(clicks, 4, 2)), "1 2");
    EXPECT_TRUE(keys.empty());

    // The last monitor removing itself in its handler closes the connection mid-drain.
    std::vector<InputEvent> once;
    std::optional<platform::MonitorToken> self;
    monitors.removeMonitor(*clickToken);
    self = monitors.addGlobalMonitor(~0ULL, [&](const InputEvent& e) {
        once.push_back(e);
        monitors.removeMonitor(*self);
    });
    ASSERT_TRUE(self);
    xdotool("click 3");
    EXPECT_EQ(eventCodes(collect(once, 2, 1)), "3");
    // And a new one opens it again.
    std::vector<InputEvent> again;
    ASSERT_TRUE(watchAll(again));
    xdotool("click 3");
    EXPECT_EQ(eventCodes(collect(again, 2, 2)), "3 4");
}

TEST(GlobalMonitorNoDisplay, GivesNoTokenButLocalMonitorsStillWork) {
    platform::RealEventMonitors monitors(":65000");
    EXPECT_FALSE(monitors.addGlobalMonitor(~0ULL, [](const InputEvent&) {}));
    const auto local = monitors.addLocalMonitor(~0ULL, [](const InputEvent& e) { return e; });
    EXPECT_TRUE(local);
}

} // namespace
