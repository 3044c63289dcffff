// The recorder on a private X server with the application's own storyboard, services and main
// window. Qt's platform is chosen when the process starts, so the test runs itself again as a
// child on the xcb platform; xdotool (an independent client) makes the input, into a window of
// another client and into ours.

// Qt before Xlib: Xlib's macros (Bool, Status) break Qt's headers.
#include "app/storyboard/main_storyboard.h"
#include "platform/qt/real_services.h"
#include "platform/services.h"
#include "platform/window_controller.h"
#include "player/mouse_click_sender.h"
#include "recorder/playback_item.h"
#include "recorder/recorder_view_controller.h"

#include <QApplication>
#include <QProcess>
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

constexpr const char* kChildVariable = "PF_RECORDER_XVFB_CHILD";

// A window of another application, where the recorded input goes.
class OtherWindow : public testsupport::ClientWindow {
public:
    explicit OtherWindow(const char* display)
        : ClientWindow(display, 800, 400, 400, 300,
                       ButtonPressMask | KeyPressMask | KeyReleaseMask) {}
    // The keys that reached this window so far, "key down 43 +alt" with Alt held.
    std::vector<std::string> takeKeys() {
        sync();
        std::vector<std::string> keys;
        drain([&](const XEvent& ev) {
            if (ev.type != KeyPress && ev.type != KeyRelease)
                return;
            keys.push_back(std::string(ev.type == KeyPress ? "key down " : "key up ") +
                           std::to_string(ev.xkey.keycode) +
                           (ev.xkey.state & Mod1Mask ? " +alt" : ""));
        });
        return keys;
    }
};

// Lets the loop handle what the monitor has read until the list holds `count` rows, then a
// little longer, so that a row too many would show.
void settle(const RecorderViewController& rec, std::size_t count, int extraMs = 150) {
    (void)QTest::qWaitFor([&] { return rec.dataArray.size() >= count; }, 3000);
    QTest::qWait(extraMs);
}

// The child: the application's window on the X server of $DISPLAY.
void recordOnX() {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    OtherWindow other(std::getenv("DISPLAY"));
    ASSERT_TRUE(other.ok());
    XiObserver observer(std::getenv("DISPLAY"));
    ASSERT_TRUE(observer.ok());

    const auto services = platform::installRealServices();
    app::MainStoryboard storyboard;
    std::unique_ptr<platform::WindowController> home(storyboard.instantiateInitialController());
    ASSERT_TRUE(home);
    auto* rec = testsupport::showHomeTabAs<RecorderViewController>(*home, 1);
    ASSERT_TRUE(rec);
    QWidget* window = home->window();
    ASSERT_TRUE(rec->btnStartRecording->isVisible());
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();

    // The start press is on our own window.
    QAbstractButton* start = rec->btnStartRecording;
    xdotool(clickCommand(start));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec->isRecording; }, 3000));
    EXPECT_EQ(start->text(), "Stop Recording");
    settle(*rec, 0);
    EXPECT_EQ(rowCodes(rec->dataArray), "");
    observer.take(1, 300);

    // Into the other client's window: a move, Shift+A, B, a click, a drag.
    other.raiseAndFocus();
    // An absolute move warps the pointer without device motion; a relative move is a move.
    xdotool("mousemove --sync 895 495");
    xdotool("mousemove_relative --sync 5 5");
    settle(*rec, 1);
    xdotool("keydown shift keydown a keyup a keyup shift");
    settle(*rec, 5);
    xdotool("key b");
    settle(*rec, 7);
    xdotool("click 1");
    settle(*rec, 9);
    xdotool("mousedown 1 mousemove_relative 5 5 mousemove_relative 5 5 mouseup 1");
    settle(*rec, 11);
    EXPECT_EQ(rowCodes(rec->dataArray), "5 12/56 10/0 11/0 12/56 10/11 11/11 1 2 1 2");
    // What the independent witness saw arrive (it leaves out the drag's moves, which repeat the
    // last relative move; xdotool releases Shift twice, and the second release reaches no one).
    EXPECT_EQ(XiObserver::join(observer.take(12, 2000)),
              "move 5,5 | key down 50 | key down 38 | key up 38 | key up 50 | key up 50 | "
              "key down 56 | key up 56 | down 1 | up 1 | down 1 | up 1");
    ASSERT_EQ(rec->dataArray.size(), 11u);
    // Each row holds the pointer where it was when the event was handled, y counted upwards.
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(rec->dataArray[i].x, 900) << i;
        EXPECT_EQ(rec->dataArray[i].y, screenHeight - 500) << i;
    }
    EXPECT_EQ(rec->dataArray[0].keyString, "");
    EXPECT_EQ(rec->dataArray[1].keyString, "Shift");
    EXPECT_EQ(rec->dataArray[2].keyString, "A");
    EXPECT_EQ(rec->dataArray[5].keyString, "B");
    double total = 0;
    for (const auto& it : rec->dataArray) {
        EXPECT_GE(it.delay, 0);
        total += it.delay;
    }
    EXPECT_LT(total, 60);

    // Into our own window: a move, a key and a click add nothing.
    xdotool("windowfocus --sync " + std::to_string(window->winId()));
    xdotool(clickCommand(rec->fileNameTextField, QPoint{5, 5}));
    settle(*rec, 11, 500);
    xdotool("key c");
    settle(*rec, 11, 500);
    EXPECT_EQ(rec->dataArray.size(), 11u) << rowCodes(rec->dataArray, 11);

    // Nor does the stop press.
    xdotool(clickCommand(start));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rec->isRecording; }, 3000));
    settle(*rec, 11, 500);
    EXPECT_EQ(rec->dataArray.size(), 11u) << rowCodes(rec->dataArray, 11);
    EXPECT_EQ(start->text(), "Start Recording");

    // After the stop, input elsewhere is not recorded.
    other.raiseAndFocus();
    xdotool("mousemove --sync 900 500 key b click 1");
    settle(*rec, 11, 500);
    EXPECT_EQ(rec->dataArray.size(), 11u);

    rec->tableView->flushPendingUpdates();
    EXPECT_EQ(rec->tableView->model()->rowCount(), 11);
}

// The child: Alt pressed while our window has the focus and released after the focus went to
// the other client (as Alt+Tab does), then H typed there. Replayed by the player the playback
// window uses, the recording gives H alone, and nothing stays held.
void modifierReleasedElsewhereOnX() {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    OtherWindow other(std::getenv("DISPLAY"));
    ASSERT_TRUE(other.ok());
    XiObserver observer(std::getenv("DISPLAY"));
    ASSERT_TRUE(observer.ok());

    const auto services = platform::installRealServices();
    app::MainStoryboard storyboard;
    std::unique_ptr<platform::WindowController> home(storyboard.instantiateInitialController());
    ASSERT_TRUE(home);
    auto* rec = testsupport::showHomeTabAs<RecorderViewController>(*home, 1);
    ASSERT_TRUE(rec);
    QWidget* window = home->window();
    rec->btnKeyboard->setChecked(true);
    rec->btnMouseClick->setChecked(false);
    rec->updateSetting();

    QAbstractButton* start = rec->btnStartRecording;
    xdotool(clickCommand(start));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec->isRecording; }, 3000));
    observer.take(2, 300);

    xdotool("windowfocus --sync " + std::to_string(window->winId()));
    xdotool("keydown alt");
    settle(*rec, 0, 300);
    other.raiseAndFocus();
    xdotool("keyup alt");
    settle(*rec, 0, 300);
    xdotool("key h");
    settle(*rec, 2);
    // It happened as described: Alt (64) went down and up (xdotool releases it twice), then H
    // (43).
    EXPECT_EQ(XiObserver::join(observer.take(5, 2000)),
              "key down 64 | key up 64 | key up 64 | key down 43 | key up 43");
    xdotool(clickCommand(start));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rec->isRecording; }, 3000));
    settle(*rec, 2, 300);
    EXPECT_EQ(rowCodes(rec->dataArray), "10/4 11/4");

    // The replay, into the other client.
    other.raiseAndFocus();
    observer.take(0, 0);
    other.takeKeys();
    auto player = player::MouseClickSender::create();
    player->setClickArray(recorder::makeActionList(rec->dataArray));
    bool finished = false;
    player->setExeFinished([&finished] { finished = true; });
    player->execute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
    EXPECT_EQ(XiObserver::join(observer.take(2, 2000)), "key down 43 | key up 43");
    QTest::qWait(200);
    EXPECT_EQ(XiObserver::join(other.takeKeys()), "key down 43 | key up 43");
    EXPECT_TRUE(observer.take(0, 0).empty());
    EXPECT_FALSE(observer.anyKeyDown());
}

TEST(RecorderOnX, AModifierReleasedAfterLeavingOurWindowIsNotReplayedAsHeld) {
    testsupport::runOnXcb(kChildVariable, &modifierReleasedElsewhereOnX);
}

TEST(RecorderOnX, RecordsOtherClientsInputAndNotOurOwn) {
    testsupport::runOnXcb(kChildVariable, &recordOnX);
}

} // namespace
