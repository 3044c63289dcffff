// The playback window on the virtual clock: the storyboard's own scene, a recorder answering
// the request, and the fake platform's input transcript.

#include "app/storyboard/main_storyboard.h"
#include "app/storyboard/scenes.h"
#include "fakes/fake_platform.h"
#include "recorder/get_action_notification.h"
#include "recorder/playback_control_view_controller.h"
#include "recorder/playback_control_window_controller.h"
#include "recorder/recorder_view_controller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using recorder::PlaybackControlViewController;
using recorder::PlaybackControlWindowController;
using recorder::PlaybackItem;
using recorder::RecorderViewController;

class Delegate : public platform::ApplicationDelegate {
public:
    platform::WindowController* homeWindowController() const override { return home; }
    platform::WindowController* home = nullptr;
};

PlaybackItem leftDown(double delay) {
    return {1, 0, "", 100, 100, delay};
}
PlaybackItem leftUp(double delay) {
    return {2, 0, "", 100, 100, delay};
}
PlaybackItem moveTo(double x, double y, double delay) {
    return {5, 0, "", x, y, delay};
}
PlaybackItem keyDown(std::uint16_t key, double delay) {
    return {10, key, "", 0, 0, delay};
}

// The three actions of most cases, at rate 2: 0.25, 0.75 and 0.75 s after the start.
const std::vector<PlaybackItem> kThree{leftDown(0.5), leftUp(1.0), moveTo(300, 600, 0)};
const char* const kThreeAtRate2 =
    "t=0.250 down L @(100,800) | t=0.750 up L @(100,800) | t=0.750 move @(300,300)";

void deleteReleased() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        p.app.setMainStoryboard(&storyboard);
        p.app.setDelegate(&delegate);
        home = std::make_unique<platform::WindowController>();
        home->window()->setWindowTitle("Main");
        delegate.home = home.get();

        rec.viewLoader = [](platform::ViewController& vc) {
            return app::scenes::loadRecorderView(static_cast<RecorderViewController&>(vc));
        };
        recView.reset(rec.view());
        rec.dataArray = kThree;
    }
    void TearDown() override {
        if (wc)
            delete wc.data();
        delegate.home = nullptr;
        p.app.setDelegate(nullptr);
        p.app.setMainStoryboard(nullptr);
    }

    // The window as the recorder opens it, without the recorder's close of the main window.
    void open() {
        wc = qobject_cast<PlaybackControlWindowController*>(
            storyboard.instantiateController("PlaybackControlWindowController"));
        ASSERT_TRUE(wc);
        wc->makeKeyAndOrderFront();
        pb = qobject_cast<PlaybackControlViewController*>(wc->contentViewController());
        ASSERT_TRUE(pb);
        ASSERT_TRUE(pb->startBtn && pb->stopBtn && pb->repeatBtn && pb->labelRate && pb->stepper);
    }
    void closeWindow() {
        wc->window()->close();
        deleteReleased();
    }

    // Start, repeat and stepper enabled, Stop disabled; or all the reverse.
    void expectIdle(bool idle) {
        EXPECT_EQ(pb->startBtn->isEnabled(), idle);
        EXPECT_EQ(pb->repeatBtn->isEnabled(), idle);
        EXPECT_EQ(pb->stepper->isEnabled(), idle);
        EXPECT_EQ(pb->stopBtn->isEnabled(), !idle);
    }
    void chord(std::uint16_t key) {
        p.monitors.deliver(12, 55);
        p.monitors.deliver(12, 58);
        p.monitors.deliver(10, key);
    }
    bool saw(const std::string& line) const {
        const auto& l = p.console.lines;
        return std::find(l.begin(), l.end(), line) != l.end();
    }

    fakes::FakePlatform p;
    app::MainStoryboard storyboard;
    Delegate delegate;
    std::unique_ptr<platform::WindowController> home;
    RecorderViewController rec;
    std::unique_ptr<QWidget> recView;
    QPointer<PlaybackControlWindowController> wc;
    QPointer<PlaybackControlViewController> pb;
};

// ---- a run ---------------------------------------------------------------------------------

TEST_F(PlaybackTest, ThreeActionsAtRateTwoThenIdle) {
    open();
    expectIdle(true);
    pb->stepper->setValue(2.0);
    EXPECT_EQ(pb->labelRate->text().toStdString(), "2.0");
    pb->startBtn->click();
    expectIdle(false); // at once, before any action
    p.scheduler.advance(0.249);
    EXPECT_EQ(p.input.transcript(), "");
    p.scheduler.advance(0.001);
    EXPECT_EQ(p.input.transcript(), "t=0.250 down L @(100,800)");
    expectIdle(false);
    p.scheduler.advance(0.5);
    EXPECT_EQ(p.input.transcript(), kThreeAtRate2);
    expectIdle(true);
    p.scheduler.advance(5);
    EXPECT_EQ(p.input.transcript(), kThreeAtRate2);
    EXPECT_EQ(p.scheduler.pendingCount(), 0u);
}

// A repeat plays the list the run started with, from its first action; a stop ends it.
TEST_F(PlaybackTest, RepeatPlaysTheSameListAgainUntilStopped) {
    open();
    pb->stepper->setValue(2.0);
    pb->repeatBtn->click();
    pb->startBtn->click();
    p.scheduler.advance(0.75);
    rec.dataArray = {keyDown(0, 0)}; // not asked again
    p.scheduler.advance(0.249);
    EXPECT_EQ(p.input.posted.size(), 3u);
    p.scheduler.advance(0.001);
    ASSERT_EQ(p.input.posted.size(), 4u);
    EXPECT_EQ(p.input.transcript(), std::string(kThreeAtRate2) + " | t=1.000 down L @(100,800)");
    expectIdle(false);
    p.scheduler.advance(0.6); // the second pass ends at 1.5, the third begins
    EXPECT_EQ(p.input.posted.size(), 6u);
    expectIdle(false);
    p.scheduler.advance(0.2); // 1.75: the third pass's first action
    EXPECT_EQ(p.input.posted.size(), 7u);

    pb->stopBtn->click();
    expectIdle(true);
    const auto afterStop = p.input.transcript();
    // The stop let go of the button the third pass had pressed.
    EXPECT_EQ(afterStop.substr(afterStop.rfind(" | ") + 3), "t=1.800 up L @(0,900)");
    p.scheduler.advance(10);
    EXPECT_EQ(p.input.transcript(), afterStop);
}

TEST_F(PlaybackTest, StopBetweenActionsThenAFreshListOnTheNextStart) {
    open();
    pb->startBtn->click();
    p.scheduler.advance(0.6);
    EXPECT_EQ(p.input.transcript(), "t=0.500 down L @(100,800)");
    pb->stopBtn->click();
    expectIdle(true);
    p.scheduler.advance(5);
    // Never the second: only the release of the button the first pressed.
    EXPECT_EQ(p.input.transcript(), "t=0.500 down L @(100,800) | t=0.600 up L @(0,900)");

    p.input.clear();
    rec.dataArray = {moveTo(10, 20, 0.2), leftDown(0.1)};
    const double t0 = p.scheduler.now();
    pb->startBtn->click();
    p.scheduler.advance(1);
    EXPECT_DOUBLE_EQ(p.input.posted.at(0).time, t0 + 0.2);
    EXPECT_EQ(p.input.describe(p.input.posted[0].event), "move @(10,880)");
    EXPECT_EQ(p.input.describe(p.input.posted.at(1).event), "down L @(100,800)");
    expectIdle(true);
}

TEST_F(PlaybackTest, NoRunWithoutAList) {
    struct Case {
        const char* what;
        bool repeat;
        bool recorder;
    };
    for (const Case& c : {Case{"empty, repeat off", false, true},
                          Case{"empty, repeat on", true, true}, Case{"no recorder", true, false}}) {
        SCOPED_TRACE(c.what);
        open();
        rec.dataArray.clear();
        if (!c.recorder)
            p.notifications.removeObserver(&rec);
        pb->repeatBtn->setChecked(c.repeat);
        pb->startBtn->click();
        expectIdle(true);
        EXPECT_EQ(p.scheduler.pendingCount(), 0u);
        EXPECT_TRUE(pb->clickDataArray.empty());
        p.scheduler.advance(5);
        EXPECT_EQ(p.input.transcript(), "");
        delete wc.data();
    }
}

TEST_F(PlaybackTest, SpeedFromTheStepperAppliesFromTheNextRun) {
    open();
    EXPECT_EQ(pb->labelRate->text().toStdString(), "1.0");
    EXPECT_EQ(pb->mouseClickSender->rate(), 1.0f);
    pb->stepper->setValue(1.5);
    EXPECT_EQ(pb->labelRate->text().toStdString(), "1.5");
    EXPECT_EQ(pb->mouseClickSender->rate(), 1.5f);
    pb->startBtn->click();
    p.scheduler.advance(2);
    ASSERT_EQ(p.input.posted.size(), 3u);
    EXPECT_NEAR(p.input.posted[0].time, 0.5 / 1.5, 1e-9);
    EXPECT_NEAR(p.input.posted[1].time, 1.5 / 1.5, 1e-9);
    EXPECT_NEAR(p.input.posted[2].time, 1.0, 1e-9);

    // The arrows step by 0.1 within 0.1..10.
    pb->stepper->setValue(0.1);
    pb->stepper->stepDown();
    EXPECT_EQ(pb->labelRate->text().toStdString(), "0.1");
    EXPECT_EQ(pb->mouseClickSender->rate(), 0.1f);
    pb->stepper->setValue(9.9);
    pb->stepper->stepUp();
    pb->stepper->stepUp();
    EXPECT_EQ(pb->labelRate->text().toStdString(), "10.0");

    // A text that gives no number: the label shows it, the rate is 1.0.
    QDoubleSpinBox other;
    other.setLocale(QLocale::c());
    other.setSuffix("x");
    other.setValue(2);
    pb->changeSpeed(&other);
    EXPECT_EQ(pb->labelRate->text().toStdString(), "2.00x");
    EXPECT_EQ(pb->mouseClickSender->rate(), 1.0f);
}

TEST_F(PlaybackTest, TheStepperWritesAPointWhateverTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    open();
    pb->stepper->setValue(1.5);
    QLocale::setDefault(before);
    EXPECT_EQ(pb->labelRate->text().toStdString(), "1.5");
    EXPECT_EQ(pb->mouseClickSender->rate(), 1.5f);
}

// ---- the chords ----------------------------------------------------------------------------

TEST_F(PlaybackTest, ChordsStartOnlyWhileIdleAndStop) {
    open();
    EXPECT_EQ(p.monitors.globalCount(), 1u);
    EXPECT_EQ(p.monitors.lastGlobalMask, platform::kHotKeyEventMask);

    chord(35); // P while idle: nothing to see
    expectIdle(true);
    chord(1);
    expectIdle(false);
    p.scheduler.advance(0.6);
    chord(1); // S while playing: nothing, and no second chain
    expectIdle(false);
    p.scheduler.advance(2);
    EXPECT_EQ(p.input.transcript(), "t=0.500 down L @(100,800) | t=1.500 up L @(100,800) | "
                                    "t=1.500 move @(300,300)");
    EXPECT_EQ(p.scheduler.pendingCount(), 0u);

    pb->repeatBtn->setChecked(true);
    chord(1);
    p.scheduler.advance(0.2);
    pb->stopBtn->click(); // a single Stop ends the run
    expectIdle(true);
    p.scheduler.advance(5);
    EXPECT_EQ(p.input.posted.size(), 3u);

    chord(1);
    p.scheduler.advance(0.6);
    chord(35);
    expectIdle(true);
    p.scheduler.advance(5);
    // The first action, and the release of what it pressed.
    EXPECT_EQ(p.input.posted.size(), 5u);
}

// The chord leaves Super and Alt held: the run is under way, but its first wait begins once they
// are up.
TEST_F(PlaybackTest, ChordStartWaitsForTheChordKeys) {
    open();
    p.input.held = {55, 58};
    chord(1);
    expectIdle(false);
    p.scheduler.advance(1.0);
    EXPECT_EQ(p.input.transcript(), "");
    p.input.held.clear();
    p.scheduler.advance(3);
    ASSERT_EQ(p.input.posted.size(), 3u);
    const double start = p.input.posted[0].time - 0.5;
    EXPECT_GT(start, 1.0);
    EXPECT_LE(start, 1.011);
    EXPECT_DOUBLE_EQ(p.input.posted[1].time, start + 1.5);
    expectIdle(true);

    // Stopped while it waits, it never begins; a start by the button does not wait.
    p.input.clear();
    p.input.held = {55, 58};
    chord(1);
    p.scheduler.advance(0.2);
    chord(35);
    expectIdle(true);
    p.input.held.clear();
    p.scheduler.advance(5);
    EXPECT_EQ(p.input.transcript(), "");
    p.input.held = {55, 58};
    const double t0 = p.scheduler.now();
    pb->startBtn->click();
    p.scheduler.advance(0.5);
    ASSERT_EQ(p.input.posted.size(), 1u);
    EXPECT_DOUBLE_EQ(p.input.posted[0].time, t0 + 0.5);
}

TEST_F(PlaybackTest, ChordsReachTheWindowOnlyWhileItIsShown) {
    open();
    ASSERT_TRUE(pb->observer);
    const auto token = *pb->observer;
    wc->window()->hide();
    EXPECT_EQ(p.monitors.globalCount(), 0u);
    EXPECT_EQ(p.monitors.removed, std::vector<platform::MonitorToken>{token});
    EXPECT_EQ(pb->observer, token);
    chord(1);
    expectIdle(true);
    wc->window()->show();
    chord(1);
    expectIdle(false);
    pb->stop();

    // No token from the platform: no chords, and nothing to remove.
    wc->window()->hide();
    p.monitors.refuse = true;
    wc->window()->show();
    EXPECT_FALSE(pb->observer);
    chord(1);
    expectIdle(true);
    closeWindow();
    EXPECT_EQ(p.monitors.removed.size(), 2u);
    EXPECT_FALSE(wc);
}

// ---- the window going away -----------------------------------------------------------------

TEST_F(PlaybackTest, ClosingBringsTheMainWindowBackAndReleasesEverything) {
    open();
    home->window()->hide();
    closeWindow();
    EXPECT_FALSE(wc);
    EXPECT_FALSE(pb);
    EXPECT_TRUE(home->window()->isVisible());
    EXPECT_TRUE(saw("PlaybackControlViewController deinit"));
    EXPECT_TRUE(saw("PlaybackControlWindowController deinit"));
    EXPECT_TRUE(saw("MouseClick deinit"));
    EXPECT_EQ(p.monitors.globalCount(), 0u);
    chord(1);
    p.scheduler.advance(5);
    EXPECT_EQ(p.input.transcript(), "");

    // Without a main window there is nothing to bring back.
    delegate.home = nullptr;
    home->window()->hide();
    open();
    closeWindow();
    EXPECT_FALSE(home->window()->isVisible());
}

// A run going when the window closes plays the rest of its pass, is not repeated, and lets go
// of what it holds at the end.
TEST_F(PlaybackTest, ARunGoingWhenTheWindowClosesFinishesItsPass) {
    rec.dataArray = {keyDown(0, 0.5), leftDown(1.0), moveTo(300, 600, 0.5)};
    p.screens.mouse = {300, 600};
    open();
    pb->repeatBtn->setChecked(true);
    pb->startBtn->click();
    p.scheduler.advance(0.6);
    closeWindow();
    EXPECT_FALSE(pb);
    EXPECT_TRUE(saw("PlaybackControlViewController deinit"));
    EXPECT_FALSE(saw("MouseClick deinit")); // the scheduled step keeps the player
    p.scheduler.advance(10);
    EXPECT_EQ(p.input.transcript(), "t=0.500 key 0 down | t=1.500 down L @(100,800) | "
                                    "t=2.000 move @(300,300) | t=2.000 up L @(300,300) | "
                                    "t=2.000 key 0 up");
    EXPECT_TRUE(p.input.held.empty());
    EXPECT_TRUE(saw("MouseClick deinit"));
    EXPECT_EQ(p.scheduler.pendingCount(), 0u);
}

// ---- the recorder's side -------------------------------------------------------------------

QWidget* visibleWindowTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    }
    return nullptr;
}

TEST_F(PlaybackTest, RecorderPlaybackClosesTheMainWindowAndOpensThePlaybackWindow) {
    home->makeKeyAndOrderFront();
    rec.btnPlayback->click();
    EXPECT_FALSE(home->window()->isVisible());
    QWidget* window = visibleWindowTitled("Playback");
    ASSERT_TRUE(window);
    const QRect avail = window->screen()->availableGeometry();
    EXPECT_LE((window->frameGeometry().center() - avail.center()).manhattanLength(), 2);

    // It plays the recorder's list, and nobody but the window holds it.
    auto* start = window->findChild<QPushButton*>("startBtn");
    ASSERT_TRUE(start);
    start->click();
    EXPECT_FALSE(start->isEnabled());
    p.scheduler.advance(2);
    EXPECT_EQ(p.input.posted.size(), 3u);
    window->close();
    deleteReleased();
    EXPECT_FALSE(visibleWindowTitled("Playback"));
    EXPECT_TRUE(home->window()->isVisible());
    EXPECT_TRUE(saw("PlaybackControlWindowController deinit"));

    // No main window to close: the playback window opens all the same.
    delegate.home = nullptr;
    home->window()->hide();
    rec.playback();
    window = visibleWindowTitled("Playback");
    ASSERT_TRUE(window);
    window->close();
    deleteReleased();
    EXPECT_FALSE(home->window()->isVisible());

    // No storyboard: nothing opens, and the main window stays.
    p.app.setMainStoryboard(nullptr);
    delegate.home = home.get();
    home->makeKeyAndOrderFront();
    rec.playback();
    EXPECT_FALSE(visibleWindowTitled("Playback"));
    EXPECT_TRUE(home->window()->isVisible());
}

TEST_F(PlaybackTest, TheRecorderAnswersOnlyAReplyAndWithACopy) {
    std::vector<player::ActionList> received;
    recorder::GetActionReply reply = [&](player::ActionList l) { received.push_back(l); };
    p.notifications.post(recorder::GetActionNotification, reply);
    ASSERT_EQ(received.size(), 1u); // during the post
    ASSERT_EQ(received[0].size(), 3u);
    rec.dataArray[0].x = 999;
    rec.dataArray.clear();
    EXPECT_EQ(received[0][0]->point(), (platform::Point{100, 100}));
    EXPECT_EQ(received[0][1]->eventType(), 2u);
    EXPECT_EQ(received[0][2]->delay(), 0.0);

    // Anything else is ignored.
    p.notifications.post(recorder::GetActionNotification);
    p.notifications.post(recorder::GetActionNotification, 42);
    p.notifications.post(recorder::GetActionNotification, std::function<void(int)>([](int) {}));
    p.notifications.post(recorder::GetActionNotification, recorder::GetActionReply{});
    EXPECT_EQ(received.size(), 1u);
}

// The reply holds the window's controller weakly: called after it has gone, it does nothing.
TEST_F(PlaybackTest, AReplyOutlivingTheWindowDoesNothing) {
    QObject keeper;
    recorder::GetActionReply kept;
    p.notifications.addObserver(&keeper, recorder::GetActionNotification,
                                [&](const platform::Notification& n) {
                                    kept = std::any_cast<recorder::GetActionReply>(n.object);
                                });
    open();
    pb->startBtn->click();
    pb->stopBtn->click();
    ASSERT_TRUE(kept);
    closeWindow();
    p.input.clear();
    kept(recorder::makeActionList(kThree));
    p.scheduler.advance(5);
    EXPECT_EQ(p.input.transcript(), "");
}

} // namespace
