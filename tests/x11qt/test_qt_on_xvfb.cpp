#include "x11qt/qt_on_xvfb.h"

#include "platform/qt/qt_screen_capture.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/real_event_monitors.h"
#include "platform/qt/screen_mapping.h"
#include "platform/x11/xtest_input_synth.h"
#include "support/round_trips.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/app_on_x.h"
#include "support/codes.h"

#include <cstdlib>
#include <optional>

// Xlib last: its macros (None, Bool, Status) clash with Qt and GoogleTest.
#include "support/xi_observer.h"
#include <X11/extensions/XTest.h>

namespace {

using platform::InputEvent;
using platform::Rect;
using testsupport::eventCodes;
using testsupport::xdotool;
using testsupport::XiObserver;

void runLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A window made by the observer's own connection, painted by the server with one colour.
Window paintedWindow(Display* d, int x, int y, int w, int h, unsigned long pixel) {
    XSetWindowAttributes a{};
    a.background_pixel = pixel;
    a.override_redirect = True;
    const Window win = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
    XMapWindow(d, win);
    XSync(d, False);
    return win;
}

struct QtOnXvfb : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        observer.emplace(testsupport::qtServer().display());
        ASSERT_TRUE(observer->ok());
    }
    std::optional<XiObserver> observer;
};

TEST_F(QtOnXvfb, ScreensInGlobalCoordinates) {
    platform::QtScreens screens;
    EXPECT_EQ(screens.mainFrame(), (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(screens.mainVisibleFrame(), (Rect{0, 0, 1280, 800}));
    xdotool("mousemove 100 150");
    EXPECT_EQ(screens.mouseLocation(), (platform::Point{100, 650}));
    xdotool("mousemove 0 0");
    EXPECT_EQ(screens.mouseLocation(), (platform::Point{0, 800}));
}

TEST_F(QtOnXvfb, CaptureShowsOtherClientsWindowsInPlace) {
    paintedWindow(observer->display(), 100, 100, 200, 150, 0xff0000);
    platform::QtScreenCapture capture;
    const std::optional<QImage> shot = capture.captureAll();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->size(), QSize(1280, 800));
    EXPECT_EQ(QColor(shot->pixel(100, 100)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot->pixel(299, 249)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot->pixel(300, 250)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot->pixel(99, 99)), QColor(Qt::black));
}

// Ignores what it is shown, so events travel on to the parent as well.
class Probe : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override { e->ignore(); }
    void keyReleaseEvent(QKeyEvent* e) override { e->ignore(); }
};

TEST_F(QtOnXvfb, InputForOurWindowsIsLocalNotGlobal) {
    QWidget top;
    top.setGeometry(0, 0, 400, 300);
    auto* child = new Probe(&top);
    child->setGeometry(50, 50, 200, 150);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    Display* d = observer->display();

    platform::RealEventMonitors monitors;
    std::vector<InputEvent> global, local;
    ASSERT_TRUE(
        monitors.addGlobalMonitor(~0ULL, [&](const InputEvent& e) { global.push_back(e); }));
    ASSERT_TRUE(monitors.addLocalMonitor(
        platform::eventMask({platform::kLeftMouseUp, platform::kMouseMoved, platform::kKeyUp}),
        [&](const InputEvent& e) {
            local.push_back(e);
            return e;
        }));
    auto phase = [&](const std::string& input, std::size_t raw) {
        xdotool(input);
        EXPECT_EQ(observer->take(raw).size(), raw) << input;
        runLoop(300);
        const std::string out =
            "global: " + eventCodes(global) + "; local: " + eventCodes(local, false);
        global.clear();
        local.clear();
        return out;
    };

    // No window manager: keys go to the window under the pointer.
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    xdotool("mousemove 100 100"); // over the child; a warp makes no raw motion
    EXPECT_EQ(phase("click 1 mousemove_relative 5 5 key s", 5), "global: ; local: 2 11/1");

    // Qt takes the focus on a click when there is no window manager; hand it back.
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    xdotool("mousemove 900 600"); // over the bare root
    EXPECT_EQ(phase("click 1 mousemove_relative 6 6 key s", 5), "global: 1 2 5 10/1 11/1; local: ");

    // Focus in our window: keys are ours wherever the pointer is; clicks on the root are not.
    XSetInputFocus(d, static_cast<Window>(top.winId()), RevertToParent, CurrentTime);
    XSync(d, False);
    runLoop(100);
    EXPECT_EQ(phase("key s click 3", 4), "global: 3 4; local: 11/1");
}

// Motion and clicks on another client's window with our window showing: telling whether an
// event goes to us asks the server nothing per event (a few questions once, when it first
// meets our window), and types no monitor asked for are not even looked at.
TEST_F(QtOnXvfb, GlobalMonitorAsksTheServerNothingPerEvent) {
    QWidget top;
    top.setGeometry(0, 0, 400, 300);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    Display* d = observer->display();
    paintedWindow(d, 600, 400, 300, 200, 0x0000ff);
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XTestFakeMotionEvent(d, -1, 700, 500, 0);
    XSync(d, False);
    observer->take(1);

    platform::RealEventMonitors monitors;
    std::vector<InputEvent> global;
    ASSERT_TRUE(monitors.addGlobalMonitor(platform::kHotKeyEventMask,
                                          [&](const InputEvent& e) { global.push_back(e); }));
    runLoop(100);
    const auto others = [&] { return testsupport::roundTrips() - testsupport::roundTripsOn(d); };
    const std::uint64_t before = others();
    for (int i = 0; i < 50; ++i) {
        XTestFakeRelativeMotionEvent(d, i % 2 ? 1 : -1, 0, 0);
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        XTestFakeKeyEvent(d, 39, True, 0); // s
        XTestFakeKeyEvent(d, 39, False, 0);
        XSync(d, False);
        runLoop(2);
    }
    EXPECT_EQ(observer->take(250).size(), 250U);
    runLoop(300);
    std::string expected;
    for (int i = 0; i < 50; ++i)
        expected += std::string(i ? " " : "") + "2 10/1 11/1";
    EXPECT_EQ(eventCodes(global), expected);
    EXPECT_LE(others() - before, 4U);
}

// Crossings of our window come in order with the raw events, so a burst that goes in and out
// before the loop looks is split where the pointer was: the move out and the click outside are
// global; the move in, the click inside and the keys typed there are not.
TEST_F(QtOnXvfb, GlobalMonitorSplitsABurstAtOurWindowsEdge) {
    QWidget top;
    top.setGeometry(0, 0, 400, 300);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    Display* d = observer->display();
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XTestFakeMotionEvent(d, -1, 900, 600, 0);
    XSync(d, False);
    observer->take(1);

    platform::RealEventMonitors monitors;
    std::vector<InputEvent> global;
    ASSERT_TRUE(
        monitors.addGlobalMonitor(~0ULL, [&](const InputEvent& e) { global.push_back(e); }));
    runLoop(100);
    XTestFakeMotionEvent(d, -1, 100, 100, 0);
    XTestFakeButtonEvent(d, 3, True, 0);
    XTestFakeButtonEvent(d, 3, False, 0);
    XTestFakeKeyEvent(d, 39, True, 0);
    XTestFakeKeyEvent(d, 39, False, 0);
    XTestFakeMotionEvent(d, -1, 900, 600, 0);
    XTestFakeButtonEvent(d, 3, True, 0);
    XTestFakeButtonEvent(d, 3, False, 0);
    XTestFakeKeyEvent(d, 40, True, 0); // d
    XTestFakeKeyEvent(d, 40, False, 0);
    XSync(d, False);
    EXPECT_EQ(observer->take(10).size(), 10U);
    runLoop(300);
    EXPECT_EQ(eventCodes(global), "5 3 4 10/2 11/2");
}

// Qt scales by 2: points are half the X pixels.
struct QtOnXvfbHiDpi : QtOnXvfb {
    void SetUp() override {
        if (qEnvironmentVariable("QT_SCALE_FACTOR") != "2")
            GTEST_SKIP() << "runs on its own: --gtest_filter='QtOnXvfbHiDpi.*'";
        QtOnXvfb::SetUp();
    }
};

TEST_F(QtOnXvfbHiDpi, PointsBecomePixelsAndBack) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    platform::QtScreens screens;
    EXPECT_EQ(screens.mainFrame(), (Rect{0, 0, 640, 400}));
    xdotool("mousemove 300 200");
    EXPECT_EQ(screens.mouseLocation(), (platform::Point{150, 300}));

    platform::x11::XTestInputSynth synth({}, &platform::logicalToRootPixels); // $DISPLAY
    ASSERT_TRUE(synth.isOpen());
    for (std::uint32_t type : {1U, 2U})
        synth.post(*synth.createMouseEvent(type, {100, 50.25}, 0));
    EXPECT_EQ(XiObserver::join(observer->take(3)), "move 200,101 | down 1 | up 1");

    paintedWindow(observer->display(), 100, 100, 200, 150, 0x00ff00);
    platform::QtScreenCapture capture;
    const std::optional<QImage> shot = capture.captureAll();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->size(), QSize(1280, 800));
    EXPECT_EQ(QColor(shot->pixel(100, 100)), QColor(Qt::green));
    EXPECT_EQ(QColor(shot->pixel(299, 249)), QColor(Qt::green));
    EXPECT_EQ(QColor(shot->pixel(300, 250)), QColor(Qt::black));
}

} // namespace
