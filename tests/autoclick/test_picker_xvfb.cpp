// The point picker in the whole app on a private X server. A window of another client draws a
// known colour; the test opens the picker from the keyboard, reads the screen with its own X
// connection (the backdrop must be the screenshot, not the live screen), picks a pixel with
// xdotool, and then lets the app click its point list: the click, seen by the other window and an
// XInput2 listener, lands on the picked pixel.

// Qt before Xlib: Xlib's macros (Bool, Status) break Qt's headers.
#include "app/storyboard/main_storyboard.h"
#include "fakes/fake_platform.h"
#include "platform/window_controller.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/app_on_x.h"
#include "support/x_clients.h"
#include "support/xi_observer.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::visibleWindow;
using testsupport::xdotool;
using testsupport::XiObserver;

constexpr int kScreenW = 1280;
constexpr int kScreenH = 800;
constexpr unsigned long kPattern = 0x3366cc;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// How many Tab presses take the focus from where the main window puts it to btnPick. Worked out
// on the same form here (focus order does not depend on fonts or the platform).
int tabsToPickButton() {
    fakes::FakePlatform p;
    app::MainStoryboard storyboard;
    p.app.setMainStoryboard(&storyboard);
    std::unique_ptr<platform::WindowController> home(storyboard.instantiateInitialController());
    home->makeKeyAndOrderFront();
    if (!QTest::qWaitForWindowActive(home->window()))
        return -1;
    int tabs = -1;
    for (int n = 0; n < 80; ++n) {
        QWidget* f = QApplication::focusWidget();
        if (f && f->objectName() == "btnPick") {
            tabs = n;
            break;
        }
        QTest::keyClick(f ? f : home->window(), Qt::Key_Tab);
    }
    home->window()->hide();
    return tabs;
}

// Another client's window, painted by the server in one colour; it reports the presses it gets.
class PatternWindow : public testsupport::ClientWindow {
public:
    PatternWindow(const std::string& display, int x, int y, int w, int h)
        : ClientWindow(display, x, y, w, h, ButtonPressMask, kPattern, false), x_(x), y_(y) {}
    // Root pixels of a rectangle of the screen whose value is not `pixel`.
    int pixelsOtherThan(int x, int y, int w, int h, unsigned long pixel) {
        XImage* img =
            XGetImage(display(), DefaultRootWindow(display()), x, y, static_cast<unsigned>(w),
                      static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!img)
            return -1;
        int off = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if ((XGetPixel(img, i, j) & 0xffffff) != pixel)
                    ++off;
        XDestroyImage(img);
        return off;
    }
    struct Press {
        int x, y;
    };
    std::vector<Press> presses() {
        drain([this](const XEvent& ev) {
            if (ev.type == ButtonPress)
                presses_.push_back({ev.xbutton.x_root, ev.xbutton.y_root});
        });
        return presses_;
    }
    int x() const { return x_; }
    int y() const { return y_; }

private:
    int x_, y_;
    std::vector<Press> presses_;
};

class PickerOnX : public ::testing::Test {
protected:
    void SetUp() override {
        tabs = tabsToPickButton();
        ASSERT_GE(tabs, 0) << "btnPick is not in the main window's focus chain";

        ASSERT_TRUE(server.ok());
        server.exportEnvironment();
        observer = std::make_unique<XiObserver>(server.display());
        pattern = std::make_unique<PatternWindow>(server.display(), 700, 200, 400, 300);
        ASSERT_TRUE(observer->ok());
        ASSERT_TRUE(pattern->ok());
        ASSERT_TRUE(home.isValid());

        testsupport::startAppOnX(app, home);
        ASSERT_TRUE(app.waitForStarted(10000));
        appWindow = visibleWindow("Pointerforge", 500);
        ASSERT_FALSE(appWindow.empty()) << "the app's window never showed";
        sleepMs(500);
        // Drawn over part of the app's window, after it.
        pattern->show();
    }
    void TearDown() override { testsupport::endProcess(app); }

    int tabs = -1;
    testsupport::XvfbServer server{kScreenW, kScreenH};
    std::unique_ptr<XiObserver> observer;
    std::unique_ptr<PatternWindow> pattern;
    QTemporaryDir home;
    QProcess app;
    std::string appWindow;
};

TEST_F(PickerOnX, ThePickedPixelIsClickedAndTheBackdropIsTheScreenAsItWas) {
    const int px = 850, py = 300; // inside the pattern window
    xdotool("mousemove 20 780");  // pointer (and marker) well away from what is compared
    xdotool("windowfocus --sync " + appWindow);
    sleepMs(200);
    std::string keys = "key --delay 30";
    for (int i = 0; i < tabs; ++i)
        keys += " Tab";
    xdotool(keys + " space");

    const std::string picker = visibleWindow("Choose Point", 150);
    ASSERT_FALSE(picker.empty()) << "no picker after " << tabs << " tabs and a space";
    const std::string geometry = testsupport::commandOutput("xdotool getwindowgeometry " + picker);
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 1280x800"), std::string::npos) << geometry;

    // The live screen no longer has the pattern; the picker still shows it.
    pattern->hide();
    sleepMs(150);
    EXPECT_EQ(pattern->pixelsOtherThan(pattern->x() + 10, pattern->y() + 10, 380, 280, kPattern),
              0);
    EXPECT_GT(pattern->pixelsOtherThan(600, 100, 50, 50, kPattern), 0); // not all one colour

    xdotool("mousemove " + std::to_string(px) + " " + std::to_string(py) + " click 1");
    for (int i = 0; i < 100 && !visibleWindow("Choose Point", 1).empty(); ++i)
        sleepMs(20);
    EXPECT_TRUE(visibleWindow("Choose Point", 1).empty()) << "the pick did not close the picker";

    // Picked-point mode with one point: the run started from the chord (another window has the
    // focus) clicks that point once a second.
    pattern->show();
    pattern->focus();
    xdotool("mousemove 5 5");
    observer->take(1, 300);
    ASSERT_EQ(
        std::system("xdotool keydown super keydown alt key s sleep 0.3 keyup alt keyup super"), 0);
    std::vector<PatternWindow::Press> presses;
    for (int i = 0; i < 150 && presses.empty(); ++i) {
        sleepMs(20);
        presses = pattern->presses();
    }
    ASSERT_FALSE(presses.empty()) << "no click from the point list";
    sleepMs(400); // the next tick is a second after the first: one point clicks once a tick
    presses = pattern->presses();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].x, px);
    EXPECT_EQ(presses[0].y, py);
    std::vector<std::string> pointer;
    for (const auto& e : observer->take(3, 1000))
        if (e.rfind("key ", 0) != 0)
            pointer.push_back(e);
    ASSERT_GE(pointer.size(), 3u) << XiObserver::join(pointer);
    EXPECT_EQ(pointer[0], "move " + std::to_string(px) + "," + std::to_string(py));
    EXPECT_EQ(pointer[1], "down 1");
    EXPECT_EQ(pointer[2], "up 1");

    ASSERT_EQ(
        std::system("xdotool keydown super keydown alt key p sleep 0.3 keyup alt keyup super"), 0);
    EXPECT_EQ(app.state(), QProcess::Running);
}

} // namespace
