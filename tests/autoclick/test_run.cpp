// The run on the virtual clock: ticks, counts, durations, the delay check, stop and start, and
// the global chords.

#include "panel_fixture.h"

#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <utility>

namespace {

using autoclicktest::clicksAt;
using autoclicktest::PanelTest;

using RunTest = PanelTest;

TEST_F(RunTest, RepeatCountGivesNPlusOneClicksOrRunsUntilStopped) {
    struct Case {
        const char* text;
        std::vector<double> clicks; // over the first 6 s
        bool idleAfter;
    };
    const std::vector<Case> cases{
        {"3", {0, 1, 2, 3}, true},
        {"0", {0}, true},
        {"", {0, 1, 2, 3, 4, 5, 6}, false},
        {"-1", {0, 1, 2, 3, 4, 5, 6}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        p.input.clear();
        click(panel->btnRepeatTimes);
        EXPECT_FALSE(panel->btnUtilStop->isChecked());
        panel->textFieldTimes->setText(c.text);
        const double t0 = p.scheduler.now();
        panel->startAction();
        EXPECT_TRUE(running());
        EXPECT_TRUE(panel->stopBtn->isEnabled());
        p.scheduler.advance(6);
        std::vector<double> expected;
        for (double t : c.clicks)
            expected.push_back(t0 + t);
        EXPECT_EQ(clickTimes(), expected);
        EXPECT_EQ(!running(), c.idleAfter);
        EXPECT_EQ(panel->startBtn->isEnabled(), c.idleAfter);
        EXPECT_NE(panel->stopBtn->isEnabled(), c.idleAfter);
        panel->stopAction();
        p.scheduler.advance(1);
    }
}

TEST_F(RunTest, TheLastTickOfACountedRunRestoresTheControlsFromTheFourthTick) {
    click(panel->btnRepeatTimes);
    panel->textFieldTimes->setText("3");
    panel->startAction();
    p.scheduler.advance(2.5);
    EXPECT_TRUE(running());
    p.scheduler.advance(0.5);
    EXPECT_FALSE(running());
    EXPECT_EQ(p.input.transcript(), clicksAt({0, 1, 2, 3}));
}

TEST_F(RunTest, ACountLoweredBelowTheTicksDoneEndsTheRunAtTheNextTick) {
    auto* stepper = panel->view()->findChild<QSpinBox*>("stepperTimes");
    ASSERT_TRUE(stepper);
    click(panel->btnRepeatTimes);
    stepper->setValue(5);
    panel->startAction();
    p.scheduler.advance(2.5); // three ticks done
    // The stepper goes with its field: neither takes the user's input during the run.
    EXPECT_FALSE(stepper->isEnabled());
    stepper->setFocus();
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(panel->textFieldTimes->text(), "5");
    // Lowered anyway (as the live stepper did), the next tick ends the run and still clicks.
    panel->textFieldTimes->setText("2");
    p.scheduler.advance(10);
    EXPECT_FALSE(running());
    EXPECT_EQ(p.input.transcript(), clicksAt({0, 1, 2, 3}));
    EXPECT_TRUE(stepper->isEnabled());
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(panel->textFieldTimes->text(), "6");
}

TEST_F(RunTest, NoRepeatChoiceOnRunsUntilStopped) {
    panel->btnUtilStop->setChecked(false);
    EXPECT_EQ(panel->repeatMode(), 1);
    panel->startAction();
    p.scheduler.advance(10);
    EXPECT_TRUE(running());
    EXPECT_EQ(clickTimes().size(), 11u);
}

TEST_F(RunTest, DelaysMustAddUpToLessThanTheInterval) {
    struct Case {
        std::vector<double> delays;
        bool pointList;
        bool alert;
    };
    const std::vector<Case> cases{
        {{0.4, 0.6}, false, true}, // also refuses a run that does not play the list
        {{0.4, 0.6}, true, true},  {{0.4, 0.5}, false, false},
        {{0.4, 0.5}, true, false}, {{1.0}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delays.size() << " points, list " << c.pointList);
        panel->stopAction();
        p.alerts.sheets.clear();
        panel->dataArray.clear();
        for (double d : c.delays)
            addPoint(10, 20, d);
        click(c.pointList ? panel->btnPick : panel->btnCurrent);
        panel->startAction();
        ASSERT_EQ(p.alerts.sheets.size(), c.alert ? 1u : 0u);
        EXPECT_EQ(running(), !c.alert);
        if (c.alert) {
            EXPECT_EQ(p.alerts.sheets[0].alert.messageText,
                      "The total click time should be less than the execution time interval");
            EXPECT_EQ(p.alerts.sheets[0].window, window.get());
            EXPECT_FALSE(p.alerts.sheets[0].completion);
            EXPECT_TRUE(panel->startBtn->isEnabled());
        }
    }
}

TEST_F(RunTest, WithoutAWindowTheRefusedStartShowsNothing) {
    std::unique_ptr<QWidget> orphan(panel->view());
    orphan->setParent(nullptr); // a view in no window
    addPoint(0, 0, 2);
    panel->startAction();
    EXPECT_TRUE(p.alerts.sheets.empty());
    EXPECT_FALSE(running());
}

TEST_F(RunTest, ZeroIntervalDoesNothing) {
    setInterval(0, 0, 0, 0);
    addPoint(0, 0, 5); // would fail the delay check
    panel->startAction();
    p.scheduler.advance(5);
    EXPECT_FALSE(running());
    EXPECT_TRUE(p.alerts.sheets.empty());
    EXPECT_EQ(p.input.transcript(), "");
    EXPECT_EQ(p.scheduler.pendingCount(), 0u);
}

TEST_F(RunTest, IntervalComesFromTheFourIndices) {
    setInterval(1, 2, 3, 40);
    EXPECT_DOUBLE_EQ(panel->interval(), 3600 + 120 + 3 + 0.04);
}

TEST_F(RunTest, RightDoubleClickAtThePointerInEventCoordinates) {
    panel->mouseButton->setCurrentIndex(1);
    panel->clickTypeBtn->setCurrentIndex(1);
    panel->startAction();
    p.scheduler.runPending();
    EXPECT_EQ(p.input.transcript(), "t=0.000 down R @(100,800) | t=0.000 up R @(100,800) | "
                                    "t=0.000 down R @(100,800) | t=0.000 up R @(100,800)");
    EXPECT_EQ(p.input.posted[0].event.type, 3u);
    EXPECT_EQ(p.input.posted[1].event.type, 4u);
    EXPECT_EQ(p.input.posted[0].event.button, 1u);
}

TEST_F(RunTest, PointerIsReadAtEachTickAndAFailedEventIsSkipped) {
    p.screens.frame.reset(); // no main screen: unconverted
    panel->startAction();
    p.scheduler.runPending();
    p.screens.mouse = {7, 8};
    p.input.failCreateAt = {2}; // the down of the second tick
    p.scheduler.advance(1);
    EXPECT_EQ(p.input.transcript(), "t=0.000 down L @(100,100) | t=0.000 up L @(100,100) | "
                                    "t=1.000 up L @(7,8)");
}

TEST_F(RunTest, ThePointListIsPlayedEveryTickAsItStands) {
    click(panel->btnPick);
    EXPECT_FALSE(panel->btnCurrent->isChecked());
    addPoint(10, 100, 0.25);
    addPoint(20, 200, 0.5);
    panel->startAction();
    p.scheduler.advance(1.5);
    panel->dataArray.erase(panel->dataArray.begin());
    panel->dataArray[0].delay = 0.1;
    p.scheduler.advance(1);
    EXPECT_EQ(p.input.transcript(), "t=0.250 down L @(10,800) | t=0.250 up L @(10,800) | "
                                    "t=0.750 down L @(20,700) | t=0.750 up L @(20,700) | "
                                    "t=1.250 down L @(10,800) | t=1.250 up L @(10,800) | "
                                    "t=1.750 down L @(20,700) | t=1.750 up L @(20,700) | "
                                    "t=2.100 down L @(20,700) | t=2.100 up L @(20,700)");
    // The panel's pop-ups choose the button of every point.
    p.input.clear();
    panel->stopAction();
    panel->mouseButton->setCurrentIndex(1);
    panel->startAction();
    p.scheduler.advance(0.2);
    EXPECT_EQ(p.input.transcript(), "t=2.600 down R @(20,700) | t=2.600 up R @(20,700)");
}

TEST_F(RunTest, ADelayEditedToNanOrNegativeDuringARunWaitsNothing) {
    // The start's check refuses such a list, but a cell may be edited during the run.
    click(panel->btnPick);
    addPoint(10, 100, 0.25);
    addPoint(20, 200, 0.25);
    addPoint(30, 300, 0.25);
    panel->startAction();
    p.scheduler.advance(0.9);
    for (const auto& [row, text] : {std::pair{0, "nan"}, std::pair{1, "-5000"}}) {
        panel->setObjectValue(*panel->tableView, QString(text),
                              panel->tableView->tableColumns().at(2), row);
    }
    EXPECT_TRUE(std::isnan(panel->dataArray[0].delay));
    EXPECT_EQ(panel->dataArray[1].delay, -5.0);
    p.input.clear();
    p.scheduler.advance(1);
    EXPECT_EQ(p.input.transcript(), "t=1.000 down L @(10,800) | t=1.000 up L @(10,800) | "
                                    "t=1.000 down L @(20,700) | t=1.000 up L @(20,700) | "
                                    "t=1.250 down L @(30,600) | t=1.250 up L @(30,600)");
}

TEST_F(RunTest, StopThenStartAtOnceLeavesNothingOfTheOldPass) {
    click(panel->btnPick);
    addPoint(10, 100, 0.3);
    addPoint(20, 200, 0.3);
    panel->startAction();
    p.scheduler.advance(0.35); // first point done, second due at 0.6
    click(panel->stopBtn);
    EXPECT_FALSE(running());
    click(panel->startBtn);
    p.scheduler.advance(0.5);
    EXPECT_EQ(p.input.transcript(), "t=0.300 down L @(10,800) | t=0.300 up L @(10,800) | "
                                    "t=0.650 down L @(10,800) | t=0.650 up L @(10,800)");
}

TEST_F(RunTest, DurationEndsTheRunAtItsMinute) {
    click(panel->btnClick);
    EXPECT_FALSE(panel->btnUtilStop->isChecked());
    EXPECT_FALSE(panel->btnRepeatTimes->isChecked());
    panel->textFieldMins->setText("1");
    panel->startAction();
    p.scheduler.advance(59.5);
    EXPECT_TRUE(running());
    p.scheduler.advance(0.5);
    EXPECT_FALSE(running());
    EXPECT_FALSE(panel->stopBtn->isEnabled());
    p.scheduler.advance(5);
    EXPECT_LE(clickTimes().back(), 60.0);
}

TEST_F(RunTest, ADurationNotLongerThanTheIntervalNeverEndsTheRun) {
    click(panel->btnClick);
    for (const char* text : {"0", "", "1"}) {
        SCOPED_TRACE(text);
        panel->stopAction();
        panel->textFieldMins->setText(text);
        setInterval(0, 1, 0, 0); // 60 s: one minute is not longer
        panel->startAction();
        EXPECT_FALSE(panel->durationTimer && p.scheduler.isScheduled(*panel->durationTimer));
        p.scheduler.advance(200);
        EXPECT_TRUE(running());
    }
}

TEST_F(RunTest, AnEarlyStoppedDurationDoesNotEndTheNextRun) {
    click(panel->btnClick);
    panel->textFieldMins->setText("1");
    panel->startAction();
    p.scheduler.advance(10);
    panel->stopAction();
    click(panel->btnUtilStop);
    EXPECT_FALSE(panel->btnClick->isChecked());
    panel->startAction();
    p.scheduler.advance(100);
    EXPECT_TRUE(running());
}

TEST_F(RunTest, StartChordDuringARunChangesNothingAndOneStopEndsIt) {
    panel->startAction();
    p.scheduler.advance(0.5);
    chord(1);
    p.scheduler.advance(2.5);
    EXPECT_EQ(p.input.transcript(), clicksAt({0, 1, 2, 3}));
    click(panel->stopBtn);
    p.scheduler.advance(3);
    EXPECT_FALSE(running());
    EXPECT_EQ(clickTimes().size(), 4u);
}

TEST_F(RunTest, ChordsStartAndStopAndStopWhileIdleShowsNothing) {
    chord(35);
    EXPECT_FALSE(running());
    EXPECT_TRUE(panel->startBtn->isEnabled());
    EXPECT_FALSE(panel->stopBtn->isEnabled());
    chord(1);
    EXPECT_TRUE(running());
    p.scheduler.advance(1.5);
    chord(35);
    EXPECT_FALSE(running());
    p.scheduler.advance(3);
    EXPECT_EQ(p.input.transcript(), clicksAt({0, 1}));
}

// The chord leaves Super and Alt held: its run holds the first click until they are up.
TEST_F(RunTest, ChordStartWaitsForTheChordKeysToBeReleased) {
    p.input.held = {55, 58};
    chord(1);
    EXPECT_TRUE(running());
    p.scheduler.advance(0.505);
    EXPECT_EQ(p.input.transcript(), "");
    p.input.held.clear();
    p.scheduler.advance(2);
    const auto t = clickTimes();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_GT(t[0], 0.505);
    EXPECT_LE(t[0], 0.52);
    EXPECT_DOUBLE_EQ(t[1], t[0] + 1); // on the grid from the first tick
}

TEST_F(RunTest, AChordRunsMinutesCountFromItsFirstTick) {
    click(panel->btnClick);
    panel->textFieldMins->setText("1");
    p.input.held = {55, 58};
    chord(1);
    p.scheduler.advance(1.5);
    p.input.held.clear();
    p.scheduler.advance(0.1);
    ASSERT_EQ(clickTimes().size(), 1u);
    const double first = clickTimes()[0];
    EXPECT_GT(first, 1.5);
    p.scheduler.advance(first + 59.9 - p.scheduler.now());
    EXPECT_TRUE(running());
    p.scheduler.advance(0.2);
    EXPECT_FALSE(running());
    EXPECT_GE(clickTimes().back(), first + 59);
}

TEST_F(RunTest, ChordStartGoesAheadAfterTwoSecondsOfHeldKeys) {
    p.input.held = {55};
    chord(1);
    p.scheduler.advance(1.99);
    EXPECT_EQ(p.input.transcript(), "");
    p.scheduler.advance(0.02);
    ASSERT_EQ(clickTimes().size(), 1u);
    EXPECT_NEAR(clickTimes()[0], 2.0, 0.011);
}

TEST_F(RunTest, ARunStoppedWhileWaitingForTheKeysNeverStarts) {
    p.input.held = {55, 58};
    chord(1);
    p.scheduler.advance(0.2);
    click(panel->stopBtn);
    p.input.held.clear();
    p.scheduler.advance(5);
    EXPECT_EQ(p.input.transcript(), "");
    EXPECT_FALSE(running());
    // And a button start during the wait is its own run, with one timer.
    p.input.held = {55, 58};
    chord(1);
    p.scheduler.advance(0.2);
    panel->stopAction();
    panel->startAction();
    p.scheduler.advance(0.1);
    p.input.held.clear();
    p.scheduler.advance(2);
    EXPECT_EQ(p.input.transcript(), clicksAt({5.4, 6.4, 7.4}));
}

TEST_F(RunTest, ButtonStartClicksAtOnceEvenWithTheKeysHeld) {
    p.input.held = {55, 58};
    click(panel->startBtn);
    p.scheduler.runPending();
    EXPECT_EQ(p.input.transcript(), clicksAt({0}));
}

TEST_F(RunTest, HotKeyMonitorLivesWhileTheViewIsShown) {
    EXPECT_EQ(p.monitors.globalCount(), 1u);
    EXPECT_EQ(p.monitors.lastGlobalMask, platform::kHotKeyEventMask);
    ASSERT_TRUE(panel->observer);
    const auto first = *panel->observer;
    panel->view()->hide();
    EXPECT_EQ(p.monitors.globalCount(), 0u);
    EXPECT_EQ(p.monitors.removed, std::vector<platform::MonitorToken>{first});
    EXPECT_EQ(panel->observer, first); // the token stays
    chord(1);
    EXPECT_FALSE(running());
    panel->view()->show();
    EXPECT_EQ(p.monitors.globalCount(), 1u);
    chord(1);
    EXPECT_TRUE(running());
}

TEST_F(RunTest, NoMonitorTokenMeansNoChords) {
    panel->view()->hide();
    p.monitors.refuse = true;
    panel->view()->show();
    EXPECT_FALSE(panel->observer);
    panel->view()->hide();
    EXPECT_EQ(p.monitors.removed.size(), 1u); // only the first one's
}

TEST_F(RunTest, ThePanelGoingAwayStopsItsPlayerAndReleasesWhatItHolds) {
    click(panel->btnPick);
    addPoint(10, 100, 0.25);
    addPoint(20, 200, 0.25);
    p.input.failCreateAt = {1}; // the first point's up: its button stays down
    panel->startAction();
    p.scheduler.advance(0.3);
    panel.reset();
    p.scheduler.advance(3);
    EXPECT_EQ(p.input.transcript(), "t=0.250 down L @(10,800) | t=0.300 up L @(100,800)");
    EXPECT_EQ(p.console.lines.back(), "MouseClick deinit");
}

TEST_F(RunTest, ThePanelGoingAwayEndsItsTimersAndSaysSo) {
    panel->startAction();
    p.scheduler.advance(0.5);
    panel.reset();
    p.scheduler.advance(3);
    EXPECT_EQ(clickTimes().size(), 1u);
    EXPECT_EQ(p.monitors.globalCount(), 0u);
    ASSERT_FALSE(p.console.lines.empty());
    EXPECT_EQ(p.console.lines.front(), "AutoClickViewController de init");
}

} // namespace
