// Record and replay end to end on a private X server, with the application's own storyboard,
// services, delegate and windows. xdotool (an independent client) makes the input into a window
// of another client; two independent witnesses watch what the server delivers: an XInput2 raw
// listener (event types and key codes) and that other client's window (positions). Qt's platform
// is chosen when the process starts, so the test runs itself again as a child on xcb.

// Qt before Xlib: Xlib's macros (Bool, Status) break Qt's headers.
#include "app/app_delegate.h"
#include "app/storyboard/main_storyboard.h"
#include "platform/qt/real_services.h"
#include "platform/services.h"
#include "recorder/recorder_view_controller.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/app_on_x.h"
#include "support/codes.h"
#include "support/xcb_child.h"
#include "support/xi_observer.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using recorder::RecorderViewController;
using testsupport::clickCommand;
using testsupport::rowCodes;
using testsupport::xdotool;
using testsupport::XiObserver;

constexpr const char* kChildVariable = "PF_PLAYBACK_XVFB_CHILD";

// A window of another application: where the input goes, and what it saw arrive there.
class WitnessWindow : public testsupport::ClientWindow {
public:
    WitnessWindow(const char* display, int x, int y, int w, int h)
        : ClientWindow(display, x, y, w, h,
                       ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask |
                           PointerMotionMask) {}

    // "move 1000,550", "key down 38 @1000,550", "down 1 @1000,550"... as they arrived; waits
    // until at least `n` have been seen (or the time-out) and hands over all seen so far.
    std::vector<std::string> take(std::size_t n, int timeoutMs) {
        return seen_.take(display(), n, timeoutMs,
                          [this] { drain([this](const XEvent& ev) { entry(ev); }); });
    }

private:
    // The position, and whether Alt or Super was held.
    static std::string at(int x, int y, unsigned state) {
        return " @" + std::to_string(x) + "," + std::to_string(y) +
               (state & (Mod1Mask | Mod4Mask) ? " +mods" : "");
    }
    void entry(const XEvent& ev) {
        switch (ev.type) {
        case MotionNotify:
            seen_.add("move " + std::to_string(ev.xmotion.x_root) + "," +
                      std::to_string(ev.xmotion.y_root));
            break;
        case KeyPress:
        case KeyRelease:
            seen_.add(std::string(ev.type == KeyPress ? "key down " : "key up ") +
                      std::to_string(ev.xkey.keycode) +
                      at(ev.xkey.x_root, ev.xkey.y_root, ev.xkey.state));
            break;
        case ButtonPress:
        case ButtonRelease:
            seen_.add(std::string(ev.type == ButtonPress ? "down " : "up ") +
                      std::to_string(ev.xbutton.button) +
                      at(ev.xbutton.x_root, ev.xbutton.y_root, ev.xbutton.state));
            break;
        default:
            break;
        }
    }

    testsupport::Transcript seen_;
};

// Collects what a witness sees until it has `n` entries (or the time-out), running our own loop
// meanwhile: the player plays from it.
template <class Witness>
std::vector<std::string> gather(Witness& w, std::size_t n, int timeoutMs,
                                bool (*keep)(const std::string&) = nullptr) {
    std::vector<std::string> seen;
    const auto more = [&] {
        for (auto& e : w.take(0, 0))
            if (!keep || keep(e))
                seen.push_back(std::move(e));
        return seen.size() >= n;
    };
    (void)QTest::qWaitFor(more, timeoutMs);
    more();
    return seen;
}

// Not one of the chord's keys: Super_L (133), Alt_L (64), S (39), P (33).
bool notChordKey(const std::string& e) {
    for (const char* code : {" 133 ", " 64 ", " 39 ", " 33 "})
        if (e.rfind("key", 0) == 0 && e.find(code) != std::string::npos)
            return false;
    return true;
}

// Super, then Alt, then the key, holding the modifiers for `hold` seconds after it. Our loop
// runs meanwhile, so the chord is seen while its keys are still down.
void chord(const char* key, const char* hold = "0.3") {
    QProcess xdo;
    xdo.start("xdotool", QProcess::splitCommand(QString("keydown super keydown alt key %1 sleep "
                                                        "%2 keyup alt keyup super")
                                                    .arg(key, hold)));
    ASSERT_TRUE(xdo.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdo.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(xdo.exitCode(), 0);
}

// The raw witness's moves are relative for xdotool's relative moves and absolute for the
// player's; the other window's witness gives the positions. Types and key codes only.
std::vector<std::string> withoutMoves(const std::vector<std::string>& v) {
    std::vector<std::string> out;
    for (const auto& e : v)
        if (e.rfind("move", 0) != 0)
            out.push_back(e);
    return out;
}

QWidget* visibleWindowTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    return nullptr;
}

void expectNothingHeld(const XiObserver& observer) {
    EXPECT_EQ(observer.pointer().mask & testsupport::kAnyButtonMask, 0u);
    EXPECT_FALSE(observer.anyKeyDown());
}

// The child: the application on the X server of $DISPLAY.
void replayOnX() {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    WitnessWindow other(std::getenv("DISPLAY"), 900, 450, 350, 300);
    ASSERT_TRUE(other.ok());
    XiObserver observer(std::getenv("DISPLAY"));
    ASSERT_TRUE(observer.ok());

    const auto services = platform::installRealServices();
    platform::Application& app = *platform::services().app;
    app::MainStoryboard storyboard;
    app.setMainStoryboard(&storyboard);
    app::AppDelegate delegate;
    delegate.exitLoop = [](int) { ADD_FAILURE() << "the application quit"; };
    app.setDelegate(&delegate);

    platform::WindowController* home = storyboard.instantiateInitialController();
    ASSERT_EQ(delegate.homeWindowController(), home);
    auto* rec = testsupport::showHomeTabAs<RecorderViewController>(*home, 1);
    ASSERT_TRUE(rec);
    QWidget* mainWindow = home->window();
    for (QCheckBox* box :
         {rec->btnKeyboard.data(), rec->btnMouseClick.data(), rec->btnDelay.data()})
        box->setChecked(true);
    rec->updateSetting();

    // ---- record a session into the other client's window ----
    xdotool(clickCommand(rec->btnStartRecording));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec->isRecording; }, 3000));
    QTest::qWait(500); // the first action's delay: time enough to give the window the focus
    observer.take(2, 500);
    other.take(0, 0);
    other.raiseAndFocus();
    // From the start button into the other window by a relative move: a recorded move.
    const QPoint from = QCursor::pos();
    // Each row takes the pointer where it is when the row is made: one step at a time.
    const auto step = [&](const std::string& args, std::size_t rowsAfter) {
        xdotool(args);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rec->dataArray.size() >= rowsAfter; }, 3000))
            << args;
        QTest::qWait(100);
    };
    step("mousemove_relative --sync -- " + std::to_string(1000 - from.x()) + " " +
             std::to_string(550 - from.y()),
         1);
    step("key a", 3);
    // A button held for a while: a stop can come while the replay holds it.
    step("mousedown 1", 4);
    QTest::qWait(700);
    step("mouseup 1", 5);
    step("mousemove_relative --sync 20 10", 6);
    step("click 3", 8);
    const auto recordedRaw = observer.take(8, 2000);
    const auto recordedThere = other.take(8, 2000);
    xdotool(clickCommand(rec->btnStartRecording));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rec->isRecording; }, 3000));
    QTest::qWait(200);
    ASSERT_EQ(rowCodes(rec->dataArray), "5 10/0 11/0 1 2 5 3 4");
    EXPECT_EQ(XiObserver::join(withoutMoves(recordedRaw)),
              "key down 38 | key up 38 | down 1 | up 1 | down 3 | up 3");
    ASSERT_EQ(XiObserver::join(recordedThere),
              "move 1000,550 | key down 38 @1000,550 | key up 38 @1000,550 | down 1 @1000,550 | "
              "up 1 @1000,550 | move 1020,560 | down 3 @1020,560 | up 3 @1020,560");

    // ---- open the playback window ----
    xdotool(clickCommand(rec->btnPlayback));
    QPointer<QWidget> window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return window = visibleWindowTitled("Playback"); }, 3000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_FALSE(mainWindow->isVisible());
    auto* start = window->findChild<QPushButton*>("startBtn");
    auto* stop = window->findChild<QPushButton*>("stopBtn");
    auto* repeat = window->findChild<QCheckBox*>("repeatBtn");
    ASSERT_TRUE(start && stop && repeat);
    QTest::qWait(200);

    // ---- Start: the same events, in the same order, at the same places ----
    observer.take(0, 0);
    other.take(0, 0);
    xdotool(clickCommand(start));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !start->isEnabled(); }, 3000));
    other.raiseAndFocus(); // keys go to the focus: give it back to the other client
    const auto startPress = gather(observer, 2, 1000);
    EXPECT_EQ(XiObserver::join(startPress), "down 1 | up 1");
    const auto playedRaw = gather(observer, 8, 10000);
    const auto playedThere = gather(other, 8, 5000);
    EXPECT_EQ(withoutMoves(playedRaw), withoutMoves(recordedRaw));
    EXPECT_EQ(playedThere, recordedThere);
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 5000));
    EXPECT_FALSE(stop->isEnabled());
    QTest::qWait(200);
    expectNothingHeld(observer);
    EXPECT_TRUE(other.take(0, 0).empty());

    // ---- the S chord starts a repeating run, which waits for the chord's keys to be up; the
    // P chord stops it while it holds the button: nothing more arrives and nothing is held ----
    repeat->setChecked(true);
    // Held longer than the first action's delay: played at once, it would come with them held.
    other.take(0, 0);
    chord("s", "1.5");
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(gather(other, 8, 10000, notChordKey), recordedThere);
    const auto secondPass = gather(other, 4, 10000);
    ASSERT_EQ(secondPass.size(), 4u);
    EXPECT_EQ(secondPass.back(), "down 1 @1000,550");
    chord("p");
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 3000));
    EXPECT_FALSE(stop->isEnabled());
    QTest::qWait(300);
    other.take(0, 0);
    double total = 0;
    for (const auto& it : rec->dataArray)
        total += it.delay;
    QTest::qWait(static_cast<int>(total * 1000) + 500); // longer than a whole pass
    EXPECT_TRUE(other.take(0, 0).empty());
    expectNothingHeld(observer);

    // ---- closing it brings the main window back, and it goes ----
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return mainWindow->isVisible(); }, 3000));

    app.setDelegate(nullptr);
    app.setMainStoryboard(nullptr);
}

TEST(PlaybackOnX, ReplaysARecordedSessionIntoAnotherClient) {
    testsupport::runOnXcb(kChildVariable, &replayOnX);
}

} // namespace
