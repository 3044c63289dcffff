// The application shell under the offscreen platform: the tab rule, the quit request and Save
// with a scripted store context, the main window's registration and close, and the scenes.
#include "app/app_delegate.h"
#include "app/home_tab_view_controller.h"
#include "app/home_window_controller.h"
#include "app/storyboard/main_storyboard.h"
#include "autoclick/auto_click_view_controller.h"
#include "autoclick/choose_point_view_controller.h"
#include "autoclick/choose_point_window_controller.h"
#include "fakes/fake_platform.h"
#include "recorder/playback_control_view_controller.h"
#include "recorder/playback_control_window_controller.h"
#include "recorder/recorder_view_controller.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Strings = std::vector<std::string>;

// The delegate installed as the application's, with the loop's end recorded.
struct Delegate {
    fakes::FakePlatform p;
    app::AppDelegate d;
    std::vector<int> exits;
    Delegate() {
        p.app.setDelegate(&d);
        d.exitLoop = [this](int status) { exits.push_back(status); };
    }
    ~Delegate() { p.app.setDelegate(nullptr); }
};

// The main window from the storyboard, shown.
struct Shell {
    explicit Shell(fakes::FakePlatform& p, bool show = true) : p(p) {
        p.app.setMainStoryboard(&storyboard);
        home = storyboard.instantiateInitialController();
        if (!p.app.delegate() || p.app.delegate()->homeWindowController() != home)
            owned.reset(home); // no AppDelegate took it
        tabs = dynamic_cast<app::HomeTabViewController*>(home->contentViewController());
        const auto items = tabs->tabViewItems();
        autoClick =
            dynamic_cast<autoclick::AutoClickViewController*>(items.at(0)->viewController());
        rec = dynamic_cast<recorder::RecorderViewController*>(items.at(1)->viewController());
        if (show) {
            home->makeKeyAndOrderFront();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(home->window()));
        }
    }
    ~Shell() { p.app.setMainStoryboard(nullptr); }
    QWidget* shownPage() const {
        return tabs->view()->findChild<QStackedWidget*>()->currentWidget();
    }

    fakes::FakePlatform& p;
    app::MainStoryboard storyboard;
    platform::WindowController* home = nullptr;
    std::unique_ptr<platform::WindowController> owned;
    app::HomeTabViewController* tabs = nullptr;
    autoclick::AutoClickViewController* autoClick = nullptr;
    recorder::RecorderViewController* rec = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Tab rule

TEST(TabRule, AnswersFromTheOtherPanelsBusySignal) {
    fakes::FakePlatform p;
    app::HomeTabViewController tabs;
    auto* autoClick = new autoclick::AutoClickViewController;
    auto* rec = new recorder::RecorderViewController;
    QComboBox hours;
    autoClick->hoursButton = &hours;
    tabs.addTabViewItem(autoClick, "Auto Click");
    tabs.addTabViewItem(rec, "Record");
    platform::TabViewItem* toAutoClick = tabs.tabViewItems()[0];
    platform::TabViewItem* toRecorder = tabs.tabViewItems()[1];

    struct Case {
        bool autoClickRunning, recording;
        bool allowsRecorder, allowsAutoClick;
    };
    for (const Case c : {Case{false, false, true, true}, Case{true, false, false, true},
                         Case{false, true, true, false}, Case{true, true, false, false}}) {
        hours.setEnabled(!c.autoClickRunning);
        rec->isRecording = c.recording;
        SCOPED_TRACE(testing::Message()
                     << "running " << c.autoClickRunning << " recording " << c.recording);
        EXPECT_EQ(tabs.tabViewShouldSelectTabViewItem(toRecorder), c.allowsRecorder);
        EXPECT_EQ(tabs.tabViewShouldSelectTabViewItem(toAutoClick), c.allowsAutoClick);
        EXPECT_TRUE(tabs.tabViewShouldSelectTabViewItem(nullptr));
    }
}

TEST(TabRule, AllowsWhatTheTwoTabLayoutNeverAsks) {
    fakes::FakePlatform p;
    QComboBox hours;
    hours.setEnabled(false); // a run is active wherever the rule looks

    // A single item: there is no other tab.
    app::HomeTabViewController single;
    auto* only = new autoclick::AutoClickViewController;
    only->hoursButton = &hours;
    single.addTabViewItem(only, "Auto Click");
    EXPECT_TRUE(single.tabViewShouldSelectTabViewItem(single.tabViewItems()[0]));

    // An item that is not among the tab view's items.
    platform::TabViewItem stranger(nullptr, "x");
    EXPECT_TRUE(single.tabViewShouldSelectTabViewItem(&stranger));

    // A deciding panel of another class, and an auto-click panel without its hours pop-up.
    app::HomeTabViewController odd;
    odd.addTabViewItem(new platform::ViewController, "plain");
    odd.addTabViewItem(new recorder::RecorderViewController, "Record");
    EXPECT_TRUE(odd.tabViewShouldSelectTabViewItem(odd.tabViewItems()[1]));
    app::HomeTabViewController unconnected;
    unconnected.addTabViewItem(new autoclick::AutoClickViewController, "Auto Click");
    unconnected.addTabViewItem(new recorder::RecorderViewController, "Record");
    EXPECT_TRUE(unconnected.tabViewShouldSelectTabViewItem(unconnected.tabViewItems()[1]));
}

TEST(TabRule, StartsOnTheAutoClickTabAndLoadsTheRecorderWhenFirstShown) {
    fakes::FakePlatform p;
    Shell s(p);
    EXPECT_EQ(s.tabs->selectedTabViewItemIndex(), 0);
    EXPECT_EQ(s.tabs->tabBar()->currentIndex(), 0);
    EXPECT_TRUE(s.autoClick->isViewLoaded());
    ASSERT_TRUE(s.autoClick->hoursButton);
    EXPECT_FALSE(s.rec->isViewLoaded());
    EXPECT_EQ(s.shownPage(), s.autoClick->view());
    ASSERT_TRUE(s.tabs->selectTabViewItemAtIndex(1));
    EXPECT_TRUE(s.rec->isViewLoaded());
    EXPECT_EQ(s.shownPage(), s.rec->view());
    EXPECT_TRUE(s.rec->view()->isVisible());
    EXPECT_FALSE(s.autoClick->view()->isVisible());
}

enum class How { Code, Click, ArrowKey, Wheel, CtrlTab };

const char* name(How h) {
    switch (h) {
    case How::Code:
        return "code";
    case How::Click:
        return "click";
    case How::ArrowKey:
        return "arrow key";
    case How::Wheel:
        return "wheel";
    case How::CtrlTab:
        return "ctrl+tab";
    }
    return "?";
}

// Asks for a switch from the selected tab to the other one.
void requestSwitch(Shell& s, How how, int to) {
    QTabBar* bar = s.tabs->tabBar();
    switch (how) {
    case How::Code:
        s.tabs->selectTabViewItemAtIndex(to);
        break;
    case How::Click:
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(to).center());
        break;
    case How::ArrowKey:
        bar->setFocus();
        QTest::keyClick(bar, to == 1 ? Qt::Key_Right : Qt::Key_Left);
        break;
    case How::Wheel: {
        const QPoint at = bar->tabRect(0).center();
        QWheelEvent e(at, bar->mapToGlobal(at), QPoint(), QPoint(0, to == 1 ? -120 : 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &e);
        break;
    }
    case How::CtrlTab:
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier);
        break;
    }
}

TEST(TabRule, ABusyPanelKeepsItsTabWhateverAsksAndTheSameRequestPassesWhenIdle) {
    for (const How how : {How::Code, How::Click, How::ArrowKey, How::Wheel, How::CtrlTab}) {
        for (const bool recorderBusy : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << name(how) << (recorderBusy ? ", recording" : ", auto-click run"));
            fakes::FakePlatform p;
            Shell s(p);
            s.home->window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(s.home->window()));
            const int from = recorderBusy ? 1 : 0;
            const int to = 1 - from;
            if (recorderBusy) {
                ASSERT_TRUE(s.tabs->selectTabViewItemAtIndex(1));
                s.rec->isRecording = true;
            } else {
                s.autoClick->hoursButton->setEnabled(false);
            }
            QWidget* page = s.shownPage();
            QSignalSpy barChanges(s.tabs->tabBar(), &QTabBar::currentChanged);

            requestSwitch(s, how, to);
            EXPECT_EQ(s.tabs->selectedTabViewItemIndex(), from);
            EXPECT_EQ(s.tabs->tabBar()->currentIndex(), from);
            EXPECT_EQ(s.shownPage(), page);
            EXPECT_EQ(barChanges.count(), 0) << "the bar moved, if only for a moment";
            if (!recorderBusy) {
                EXPECT_FALSE(s.rec->isViewLoaded());
            }

            s.rec->isRecording = false;
            s.autoClick->hoursButton->setEnabled(true);
            requestSwitch(s, how, to);
            EXPECT_EQ(s.tabs->selectedTabViewItemIndex(), to);
            EXPECT_EQ(s.tabs->tabBar()->currentIndex(), to);
            EXPECT_NE(s.shownPage(), page);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Quit request and Save

constexpr const char* kQuitMessage = "Could not save changes while quitting. Quit anyway?";
constexpr const char* kQuitInfo =
    "Quitting now will lose any changes you have made since the last successful save";

TEST(QuitRequest, AnswersEachPathWithItsLogAndAlerts) {
    struct Case {
        const char* name;
        bool commitOk, changes, saveOk, recovers;
        int alertAnswer; // 0: no alert expected
        int reply;
        Strings logs;
        int saves, presented;
    };
    const std::string refused = "AppDelegate unable to commit editing to terminate";
    const Case cases[] = {
        {"commit refused", false, true, true, false, 0, app::TerminateCancel, {refused}, 0, 0},
        {"no changes", true, false, true, false, 0, app::TerminateNow, {}, 0, 0},
        {"saved", true, true, true, false, 0, app::TerminateNow, {}, 1, 0},
        {"save fails, recovered", true, true, false, true, 0, app::TerminateCancel, {}, 1, 1},
        {"save fails, Quit anyway", true, true, false, false, 1000, app::TerminateNow, {}, 1, 1},
        {"save fails, Cancel", true, true, false, false, 1001, app::TerminateCancel, {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Delegate t;
        auto& ctx = *t.p.stores.context;
        ctx.commitOk = c.commitOk;
        ctx.changes = c.changes;
        ctx.saveOk = c.saveOk;
        t.p.alerts.presentErrorRecovers = c.recovers;
        if (c.alertAnswer)
            t.p.alerts.modalAnswers.push_back(c.alertAnswer);

        EXPECT_EQ(t.d.applicationShouldTerminate(), c.reply);
        EXPECT_EQ(t.p.stores.created, Strings{"Pointerforge"});
        EXPECT_EQ(t.p.console.logs, c.logs);
        EXPECT_EQ(ctx.saveCalls, c.saves);
        ASSERT_EQ(t.p.alerts.presentedErrors.size(), static_cast<size_t>(c.presented));
        if (c.presented) {
            EXPECT_EQ(t.p.alerts.presentedErrors[0].localizedDescription,
                      ctx.saveError.localizedDescription);
        }
        EXPECT_TRUE(t.p.alerts.sheets.empty());
        ASSERT_EQ(t.p.alerts.modals.size(), c.alertAnswer ? 1u : 0u);
        if (c.alertAnswer) {
            const platform::Alert& a = t.p.alerts.modals[0];
            EXPECT_EQ(a.messageText, kQuitMessage);
            EXPECT_EQ(a.informativeText, kQuitInfo);
            EXPECT_EQ(a.buttons, (Strings{"Quit anyway", "Cancel"}));
        }
    }
}

TEST(SaveAction, CommitsSavesWhenChangedAndPresentsAFailedSave) {
    struct Case {
        const char* name;
        bool commitOk, changes, saveOk;
        Strings logs;
        int saves, presented;
        bool changesLeft;
    };
    const std::string refused = "AppDelegate unable to commit editing before saving";
    const Case cases[] = {
        {"no changes", true, false, true, {}, 0, 0, false},
        {"saved", true, true, true, {}, 1, 0, false},
        {"commit refused, saving goes on", false, true, true, {refused}, 1, 0, false},
        {"save fails", true, true, false, {}, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Delegate t;
        auto& ctx = *t.p.stores.context;
        ctx.commitOk = c.commitOk;
        ctx.changes = c.changes;
        ctx.saveOk = c.saveOk;
        t.d.saveAction();
        EXPECT_EQ(ctx.commitCalls, 1);
        EXPECT_EQ(t.p.console.logs, c.logs);
        EXPECT_EQ(ctx.saveCalls, c.saves);
        EXPECT_EQ(t.p.alerts.presentedErrors.size(), static_cast<size_t>(c.presented));
        EXPECT_TRUE(t.p.alerts.modals.empty());
        EXPECT_TRUE(t.p.alerts.sheets.empty());
        EXPECT_EQ(ctx.hasChanges(), c.changesLeft);
        EXPECT_TRUE(t.exits.empty());
    }
}

TEST(AppDelegate, LaunchStartsTheUpdateCheckOnceAndTheStoreWaitsForFirstUse) {
    Delegate t;
    int checks = 0;
    t.d.updateCheck = [&] { ++checks; };
    Shell s(t.p);
    t.d.applicationDidFinishLaunching();
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(t.d.hasPersistentContainer());
    EXPECT_TRUE(t.p.stores.created.empty());
    EXPECT_TRUE(t.p.alerts.modals.empty());
    EXPECT_TRUE(t.p.alerts.sheets.empty());

    t.d.saveAction();
    t.d.saveAction();
    EXPECT_EQ(t.d.applicationShouldTerminate(), app::TerminateNow);
    EXPECT_EQ(t.p.stores.created, Strings{"Pointerforge"}) << "one container, kept";
}

TEST(AppDelegate, AStoreThatFailsToLoadIsLoggedAndTheAppGoesOn) {
    Delegate t;
    t.p.stores.loadError = platform::Error{"Could not open.", "no such folder"};
    EXPECT_EQ(t.d.applicationShouldTerminate(), app::TerminateNow);
    EXPECT_EQ(t.p.console.logs, Strings{"Unresolved error no such folder"});
    t.d.saveAction();
    EXPECT_EQ(t.p.console.logs.size(), 1u) << "reported once, at the first use";
}

TEST(AppDelegate, TerminateEndsTheLoopOnlyWhenTheQuitIsAnsweredNow) {
    Delegate t;
    t.p.stores.context->commitOk = false;
    EXPECT_FALSE(t.d.terminate());
    EXPECT_TRUE(t.exits.empty());
    EXPECT_FALSE(t.d.isTerminating());

    // A quit from outside the menu (the session, QCoreApplication::quit) asks as well.
    qApp->installEventFilter(&t.d);
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_EQ(t.p.stores.context->commitCalls, 2);
    EXPECT_TRUE(t.exits.empty());

    t.p.stores.context->commitOk = true;
    QCoreApplication::sendEvent(qApp, &quit);
    qApp->removeEventFilter(&t.d);
    EXPECT_EQ(t.exits, std::vector<int>{0});
    EXPECT_TRUE(t.d.isTerminating());
    EXPECT_TRUE(t.d.terminate()) << "already ending: not asked again";
    EXPECT_EQ(t.p.stores.context->commitCalls, 3);
}

TEST(AppDelegate, AQuitSignalSavesAsTheQuitDoesButAsksNothingAndEndsWithZero) {
    struct Case {
        const char* name;
        bool commitOk, changes, saveOk;
        Strings logs;
        int saves;
    };
    const Case cases[] = {
        {"no changes", true, false, true, {}, 0},
        {"saved", true, true, true, {}, 1},
        {"commit refused",
         false,
         true,
         true,
         {"AppDelegate unable to commit editing to terminate"},
         1},
        {"save fails",
         true,
         true,
         false,
         {"AppDelegate unable to save while quitting: save failed"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Delegate t;
        auto& ctx = *t.p.stores.context;
        ctx.commitOk = c.commitOk;
        ctx.changes = c.changes;
        ctx.saveOk = c.saveOk;
        t.d.terminateOnSignal();
        EXPECT_EQ(t.p.stores.created, Strings{"Pointerforge"});
        EXPECT_EQ(t.p.console.logs, c.logs);
        EXPECT_EQ(ctx.saveCalls, c.saves);
        EXPECT_TRUE(t.p.alerts.modals.empty());
        EXPECT_TRUE(t.p.alerts.presentedErrors.empty());
        EXPECT_EQ(t.exits, std::vector<int>{0});
        EXPECT_TRUE(t.d.isTerminating());
        t.d.terminateOnSignal(); // a second signal while ending
        EXPECT_EQ(t.exits, std::vector<int>{0});
    }

    // A signal while the quit question is open: the application ends, and the question's
    // answer does not end it twice.
    Delegate t;
    t.p.stores.context->changes = true;
    t.p.stores.context->saveOk = false;
    t.p.alerts.whileModal = [&] { t.d.terminateOnSignal(); };
    t.p.alerts.modalAnswers.push_back(platform::AlertSecondButtonReturn);
    EXPECT_TRUE(t.d.terminate());
    EXPECT_EQ(t.exits, std::vector<int>{0});
}

// ---------------------------------------------------------------------------------------------
// Main window

// The panels print their own lines as they go with the window.
long homeDeinits(const fakes::FakePlatform& p) {
    return std::count(p.console.lines.begin(), p.console.lines.end(),
                      "HomeWindowController deinit");
}

TEST(HomeWindowController, RegistersWithTheAppDelegateWhichKeepsItUntilReplaced) {
    Delegate t;
    Shell s(t.p, false);
    EXPECT_EQ(t.d.homeWindowController(), s.home);
    EXPECT_EQ(t.p.app.delegate()->homeWindowController(), s.home);

    // Closed (as while the playback window is open), it stays with its window.
    QPointer<QWidget> window = s.home->window();
    s.home->makeKeyAndOrderFront();
    s.home->close();
    EXPECT_EQ(t.d.homeWindowController(), s.home);
    EXPECT_TRUE(window);

    app::MainStoryboard other;
    platform::WindowController* second = other.instantiateInitialController();
    EXPECT_EQ(homeDeinits(t.p), 1) << "the first released";
    EXPECT_EQ(t.d.homeWindowController(), second);
    EXPECT_FALSE(window);
}

TEST(HomeWindowController, WithAnotherDelegateNothingIsStored) {
    fakes::FakePlatform p;
    struct OtherDelegate : platform::ApplicationDelegate {
    } other;
    for (platform::ApplicationDelegate* d : {static_cast<platform::ApplicationDelegate*>(nullptr),
                                             static_cast<platform::ApplicationDelegate*>(&other)}) {
        p.app.setDelegate(d);
        p.console.lines.clear();
        std::unique_ptr<platform::WindowController> home(
            app::MainStoryboard().instantiateInitialController());
        EXPECT_TRUE(home->isWindowLoaded());
        EXPECT_EQ(other.homeWindowController(), nullptr);
        home.reset();
        EXPECT_EQ(homeDeinits(p), 1);
    }
    p.app.setDelegate(nullptr);
}

TEST(HomeWindow, IsTitledAndItsMenuSendsSaveAndQuit) {
    Delegate t;
    Shell s(t.p);
    auto* window = qobject_cast<QMainWindow*>(s.home->window());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Pointerforge");
    EXPECT_EQ(window->centralWidget(), s.tabs->view());
    EXPECT_EQ(s.tabs->tabBar()->count(), 2);
    EXPECT_EQ(s.tabs->tabBar()->tabText(0), "Auto Click");
    EXPECT_EQ(s.tabs->tabBar()->tabText(1), "Record");

    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "&File");
    QAction* save = nullptr;
    QAction* quit = nullptr;
    for (QAction* a : menus[0]->menu()->actions()) {
        if (a->text() == "&Save")
            save = a;
        if (a->text() == "&Quit")
            quit = a;
    }
    ASSERT_TRUE(save && quit);
    EXPECT_EQ(save->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(quit->shortcut(), QKeySequence("Ctrl+Q"));

    // Ctrl+S on the active main window is the Save action.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(t.p.stores.created, Strings{"Pointerforge"});
    EXPECT_EQ(t.p.stores.context->commitCalls, 1);
    EXPECT_TRUE(t.exits.empty());

    // Quit goes through the quit request: cancelled, then answered now.
    t.p.stores.context->commitOk = false;
    quit->trigger();
    EXPECT_TRUE(t.exits.empty());
    t.p.stores.context->commitOk = true;
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(t.exits, std::vector<int>{0});

    // Hiding the application's menu bar hides the main window's.
    t.p.app.setMenuBarVisible(false);
    EXPECT_FALSE(window->menuBar()->isVisible());
    t.p.app.setMenuBarVisible(true);
    EXPECT_TRUE(window->menuBar()->isVisible());
}

TEST(HomeWindow, ClosedWithNoOtherWindowOpenItAsksToQuit) {
    for (const bool commitOk : {true, false}) {
        SCOPED_TRACE(commitOk ? "terminate now" : "cancelled");
        Delegate t;
        t.p.stores.context->commitOk = commitOk;
        Shell s(t.p);
        s.home->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(t.p.stores.created, Strings{"Pointerforge"}) << "the quit request was asked";
        if (commitOk) {
            EXPECT_EQ(t.exits, std::vector<int>{0});
        } else {
            EXPECT_TRUE(t.exits.empty());
            EXPECT_TRUE(s.home->window()->isVisible()) << "a cancelled quit keeps a window";
        }
    }
}

TEST(HomeWindow, ClosedForThePlaybackWindowTheAppGoesOn) {
    for (const bool playbackFirst : {true, false}) {
        SCOPED_TRACE(playbackFirst ? "playback window already open" : "closed, then opened");
        Delegate t;
        Shell s(t.p);
        auto open = [&] {
            auto* wc = dynamic_cast<platform::WindowController*>(
                s.storyboard.instantiateController("PlaybackControlWindowController"));
            wc->makeKeyAndOrderFront();
            return QPointer<platform::WindowController>(wc);
        };
        QPointer<platform::WindowController> playback;
        if (playbackFirst)
            playback = open();
        s.home->close(); // what the recorder does before it opens the playback window
        if (!playbackFirst)
            playback = open();
        QCoreApplication::processEvents();
        EXPECT_FALSE(s.home->window()->isVisible());
        EXPECT_TRUE(t.p.stores.created.empty()) << "no quit request";
        EXPECT_TRUE(t.exits.empty());
        ASSERT_TRUE(playback);
        playback->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(playback) << "released when closed";
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes

TEST(Storyboard, PickerAndPlaybackScenesComeLoadedWithTheirOutlets) {
    fakes::FakePlatform p;
    app::MainStoryboard storyboard;
    EXPECT_EQ(storyboard.instantiateController("NoSuchScene"), nullptr);

    auto* picker = dynamic_cast<autoclick::ChoosePointWindowController*>(
        storyboard.instantiateController("ChoosePointWindowController"));
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isReleasedWhenClosed());
    ASSERT_TRUE(picker->isWindowLoaded());
    EXPECT_TRUE(picker->window()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(picker->window()->windowFlags() & Qt::WindowStaysOnTopHint);
    auto* choose =
        dynamic_cast<autoclick::ChoosePointViewController*>(picker->contentViewController());
    ASSERT_TRUE(choose);
    EXPECT_TRUE(choose->isViewLoaded());
    EXPECT_TRUE(choose->imgView && choose->cursorView && choose->labelPoint);
    EXPECT_TRUE(choose->imgView->window() == picker->window());
    delete picker;

    auto* playback = dynamic_cast<recorder::PlaybackControlWindowController*>(
        storyboard.instantiateController("PlaybackControlWindowController"));
    ASSERT_TRUE(playback);
    EXPECT_TRUE(playback->isReleasedWhenClosed());
    auto* control =
        dynamic_cast<recorder::PlaybackControlViewController*>(playback->contentViewController());
    ASSERT_TRUE(control);
    ASSERT_TRUE(control->startBtn && control->stopBtn && control->repeatBtn && control->labelRate &&
                control->stepper);
    // Opens idle.
    EXPECT_TRUE(control->startBtn->isEnabled());
    EXPECT_FALSE(control->stopBtn->isEnabled());
    EXPECT_TRUE(control->repeatBtn->isEnabled());
    EXPECT_TRUE(control->stepper->isEnabled());
    EXPECT_GT(control->stepper->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(control->stepper->minimum(), 0.1);
    EXPECT_DOUBLE_EQ(control->stepper->maximum(), 10.0);
    EXPECT_DOUBLE_EQ(control->stepper->singleStep(), 0.1);
    EXPECT_EQ(control->stepper->text(), "1.0");
    EXPECT_EQ(control->labelRate->text(), "1.0");
    delete playback;
}

} // namespace
