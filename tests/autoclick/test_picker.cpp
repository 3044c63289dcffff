// The point picker on the fake platform: opened from the panel through the real storyboard, fed
// by the fake local monitor or by Qt events through the real application event filter.

#include "panel_fixture.h"

#include "app/storyboard/main_storyboard.h"
#include "autoclick/choose_point_view_controller.h"
#include "autoclick/choose_point_window_controller.h"
#include "platform/qt/real_event_monitors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QWindow>

#include <functional>

namespace {

using autoclick::ChoosePointViewController;
using autoclick::ChoosePointWindowController;
using platform::InputEvent;
using platform::Point;

// The application's storyboard, remembering what it handed out.
class RecordingStoryboard : public platform::Storyboard {
public:
    platform::WindowController* instantiateInitialController() override { return nullptr; }
    QObject* instantiateController(const std::string& identifier) override {
        QObject* made = real.instantiateController(identifier);
        last = qobject_cast<ChoosePointWindowController*>(made);
        ++count;
        return made;
    }
    app::MainStoryboard real;
    QPointer<ChoosePointWindowController> last;
    int count = 0;
};

std::vector<QWidget*> pickerWindows() {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Choose Point" && w->isVisible())
            out.push_back(w);
    return out;
}

class PickerTest : public autoclicktest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        p.app.setMainStoryboard(&storyboard);
        p.notifications.addObserver(&observer, autoclick::PickPointNotificationName,
                                    [this](const platform::Notification& n) {
                                        const auto* pt = std::any_cast<Point>(&n.object);
                                        posted.push_back(pt ? *pt : Point{-1, -1});
                                    });
    }
    void TearDown() override {
        flushDeletes();
        PanelTest::TearDown();
    }
    static void flushDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Chooses picked-point mode as the user does and returns the picker's content.
    ChoosePointViewController* open() {
        click(panel->btnPick);
        if (!storyboard.last)
            return nullptr;
        window = storyboard.last->window();
        return qobject_cast<ChoosePointViewController*>(storyboard.last->contentViewController());
    }
    bool isOpen() const { return window && window->isVisible(); }

    RecordingStoryboard storyboard;
    QObject observer;
    std::vector<Point> posted;
    QPointer<QWidget> window;
};

TEST_F(PickerTest, OpensOverTheMainScreenWithTheScreenAsItWas) {
    QImage screen(1440, 900, QImage::Format_RGB32);
    screen.fill(Qt::blue);
    p.capture.image = screen;
    int windowsAtCapture = -1;
    p.capture.onCapture = [&] { windowsAtCapture = static_cast<int>(pickerWindows().size()); };
    panel->btnCurrent->setChecked(true);
    p.screens.mouse = {512, 384};

    ChoosePointViewController* picker = open();
    ASSERT_TRUE(picker);
    EXPECT_EQ(windowsAtCapture, 0);
    EXPECT_FALSE(panel->btnCurrent->isChecked());
    EXPECT_TRUE(panel->btnPick->isChecked());
    ASSERT_TRUE(isOpen());
    EXPECT_EQ(pickerWindows().size(), 1u);
    EXPECT_EQ(window->geometry(), QRect(0, 0, 1440, 900));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(p.app.isMenuBarVisible());
    EXPECT_EQ(p.monitors.localCount(), 1u);
    ASSERT_TRUE(picker->eventObject);

    // The screenshot fills the window at the visible frame's size in points.
    const QPixmap shown = picker->imgView->pixmap();
    EXPECT_EQ(shown.size(), QSize(1440, 900));
    EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), 1.0);
    EXPECT_EQ(shown.toImage().pixelColor(700, 450), QColor(Qt::blue));
    EXPECT_TRUE(picker->imgView->hasScaledContents());

    // The marker: its own translucent grey, out of the way of the pointer's events, its
    // bottom-left corner on the pointer (global y up from the bottom: 900 - 384 = 516 from the
    // top).
    QWidget* marker = picker->cursorView;
    EXPECT_EQ(marker->palette().color(QPalette::Window), QColor::fromRgbF(0.7f, 0.7f, 0.7f, 0.7f));
    EXPECT_TRUE(marker->autoFillBackground());
    EXPECT_TRUE(marker->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QPoint corner = marker->parentWidget()->mapFromGlobal(QPoint(512, 516));
    EXPECT_EQ(marker->pos(), corner - QPoint(0, marker->height()));
    for (QWidget* w : window->findChildren<QWidget*>())
        EXPECT_TRUE(w->hasMouseTracking()) << w->objectName().toStdString();
    EXPECT_TRUE(posted.empty());
}

TEST_F(PickerTest, APickPostsThePointerLocationOnceAndTheListGetsTheRow) {
    ChoosePointViewController* picker = open();
    ASSERT_TRUE(picker);
    QPointer<ChoosePointViewController> alive(picker);
    const QString firstText = picker->labelPoint->text();

    // A move updates the label and the marker; the event goes on unchanged.
    p.screens.mouse = {100.5, 200.25};
    EXPECT_EQ(p.monitors.deliverLocal({5, 0}), (InputEvent{5, 0}));
    EXPECT_EQ(picker->labelPoint->text(), "x: 100.50, y: 200.25");
    EXPECT_NE(picker->labelPoint->text(), firstText);
    QWidget* marker = picker->cursorView;
    EXPECT_EQ(marker->pos() + QPoint(0, marker->height()),
              marker->parentWidget()->mapFromGlobal(QPoint(101, 700)));

    // The release picks where the pointer is now, not where it last moved.
    p.screens.mouse = {512, 384};
    EXPECT_EQ(p.monitors.deliverLocal({2, 0}), (InputEvent{2, 0}));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (Point{512, 384}));
    ASSERT_EQ(panel->dataArray.size(), 1u);
    EXPECT_EQ(panel->dataArray[0], (autoclick::PickPoint{512, 384, 1, 0}));
    EXPECT_EQ(panel->tableView->model()->rowCount(), 1);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(p.app.isMenuBarVisible());
    EXPECT_EQ(p.monitors.localCount(), 0u);
    EXPECT_TRUE(picker->eventObject); // the token stays

    // Nothing more comes of this opening: no monitor, and the time-out finds it closed.
    p.monitors.deliverLocal({2, 0});
    p.monitors.deliverLocal({11, 0});
    p.scheduler.advance(5);
    EXPECT_EQ(posted.size(), 1u);
    flushDeletes();
    EXPECT_FALSE(alive); // released with its window
    EXPECT_FALSE(window);
}

TEST_F(PickerTest, AKeyUpPicksToo) {
    ASSERT_TRUE(open());
    p.screens.mouse = {7, 8};
    p.monitors.deliverLocal({11, 0});
    EXPECT_EQ(posted, (std::vector<Point>{{7, 8}}));
    EXPECT_FALSE(isOpen());
}

TEST_F(PickerTest, TheTimeOutClosesWithoutPosting) {
    ASSERT_TRUE(open());
    p.scheduler.advance(2.9);
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(p.app.isMenuBarVisible());
    p.scheduler.advance(0.1);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(p.app.isMenuBarVisible());
    EXPECT_EQ(p.monitors.localCount(), 0u);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(panel->dataArray.empty());
    EXPECT_EQ(p.scheduler.pendingCount(), 0u);
}

TEST_F(PickerTest, APickAtOneSecondThenTheTimeOutGivesOnePoint) {
    // With the closed picker's controllers still there at 3 s, and already released.
    for (bool released : {false, true}) {
        SCOPED_TRACE(released);
        panel->dataArray.clear();
        posted.clear();
        const double t0 = p.scheduler.now();
        ASSERT_TRUE(open());
        p.scheduler.advance(1);
        p.screens.mouse = {30, 40};
        p.monitors.deliverLocal({2, 0});
        if (released)
            flushDeletes();
        p.scheduler.advance(t0 + 3.5 - p.scheduler.now());
        EXPECT_EQ(panel->dataArray.size(), 1u);
        EXPECT_EQ(posted.size(), 1u);
        EXPECT_TRUE(p.app.isMenuBarVisible());
        flushDeletes();
        EXPECT_TRUE(pickerWindows().empty());
    }
}

TEST_F(PickerTest, EachOpeningTakesANewScreenshotAndCanAddAPoint) {
    for (double x : {10.0, 20.0}) {
        ASSERT_TRUE(open());
        p.screens.mouse = {x, 5};
        p.monitors.deliverLocal({2, 0});
    }
    EXPECT_EQ(p.capture.calls, 2);
    EXPECT_EQ(storyboard.count, 2);
    ASSERT_EQ(panel->dataArray.size(), 2u);
    EXPECT_EQ(panel->dataArray[0].x, 10);
    EXPECT_EQ(panel->dataArray[1].x, 20);
    EXPECT_EQ(panel->tableView->model()->rowCount(), 2);
}

TEST_F(PickerTest, WithoutAStoryboardNoPickerOpens) {
    p.app.setMainStoryboard(nullptr);
    panel->btnCurrent->setChecked(true);
    click(panel->btnPick);
    EXPECT_FALSE(panel->btnCurrent->isChecked());
    EXPECT_EQ(p.capture.calls, 1);
    EXPECT_TRUE(pickerWindows().empty());
    EXPECT_TRUE(p.app.isMenuBarVisible());
    EXPECT_EQ(p.monitors.localCount(), 0u);
    EXPECT_EQ(p.scheduler.pendingCount(), 0u);
}

TEST_F(PickerTest, NoCaptureStillOpensWithAnEmptyBackdrop) {
    p.capture.image.reset();
    ChoosePointViewController* picker = open();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(picker->imgView->pixmap().isNull());
    p.monitors.deliverLocal({2, 0});
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(PickerTest, ClosedOrDestroyedAnotherWayLeavesNoMonitorAndTheMenuBarBack) {
    // A window manager's close, and the window's controller destroyed while it is open.
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        ASSERT_TRUE(open());
        EXPECT_FALSE(p.app.isMenuBarVisible());
        if (destroy)
            delete storyboard.last.data();
        else
            window->close();
        flushDeletes();
        EXPECT_EQ(p.monitors.localCount(), 0u);
        EXPECT_TRUE(pickerWindows().empty());
        EXPECT_TRUE(p.app.isMenuBarVisible());
        p.monitors.deliverLocal({2, 0});
        p.scheduler.advance(4);
        EXPECT_TRUE(posted.empty());
        p.app.setMenuBarVisible(true);
    }
}

// The real application event filter in place of the fake monitors, fed with Qt's own events.
class PickerFilterTest : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        platform::Services s = platform::services();
        s.monitors = &monitors;
        guard = std::make_unique<platform::ScopedServices>(s);
    }
    void TearDown() override {
        PickerTest::TearDown();
        guard.reset();
    }
    platform::RealEventMonitors monitors;
    std::unique_ptr<platform::ScopedServices> guard;
};

TEST_F(PickerFilterTest, OnlyALeftReleaseOrAKeyReleasePicks) {
    struct Case {
        const char* name;
        std::function<void(QWindow*)> input;
        bool picks;
    };
    const QPoint at(300, 200);
    const std::vector<Case> cases{
        {"right button", [&](QWindow* w) { QTest::mouseClick(w, Qt::RightButton, {}, at); }, false},
        {"left held and dragged",
         [&](QWindow* w) {
             QTest::mousePress(w, Qt::LeftButton, {}, at);
             QTest::mouseMove(w, at + QPoint(40, 40));
         },
         false},
        {"modifiers only",
         [&](QWindow* w) {
             for (Qt::Key k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}) {
                 QTest::keyPress(w, k);
                 QTest::keyRelease(w, k);
             }
         },
         false},
        {"key press held", [&](QWindow* w) { QTest::keyPress(w, Qt::Key_A); }, false},
        {"left release", [&](QWindow* w) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }, true},
        {"key release", [&](QWindow* w) { QTest::keyClick(w, Qt::Key_A); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        ChoosePointViewController* picker = open();
        ASSERT_TRUE(picker);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The pointer reaches the spot first (a move of its own), then the case's input.
        QTest::mouseMove(window->windowHandle(), at);
        const std::string label = picker->labelPoint->text().toStdString();
        p.screens.mouse = {321, 123};
        c.input(window->windowHandle());
        EXPECT_EQ(posted.size(), c.picks ? 1u : 0u);
        EXPECT_EQ(isOpen(), !c.picks);
        if (!c.picks) {
            EXPECT_EQ(picker->labelPoint->text().toStdString(), label); // a drag is no move
            // Let go of what the case holds; the release is a pick.
            QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
            EXPECT_EQ(posted.size(), 1u);
        }
        EXPECT_FALSE(isOpen());
        flushDeletes();
    }
}

TEST_F(PickerFilterTest, DragsAndModifierChangesComeUnderTheirOwnTypes) {
    QWidget top;
    top.resize(200, 200);
    top.setMouseTracking(true);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    std::string seen;
    const auto token = monitors.addLocalMonitor(~0ULL, [&](const InputEvent& e) {
        seen += (seen.empty() ? "" : " ") + std::to_string(e.type);
        if (e.type >= 10)
            seen += "/" + std::to_string(e.keyCode);
        return e;
    });
    ASSERT_TRUE(token);
    QWindow* w = top.windowHandle();
    QTest::mouseMove(w, QPoint(10, 10));
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(w, QPoint(20, 20));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mousePress(w, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseMove(w, QPoint(30, 30));
    QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(30, 30));
    // Shift with the X keycode of Shift_L (50), as on xcb, then without one, as under offscreen.
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 50, 0, 0);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 50, 0, 0);
    QCoreApplication::sendEvent(&top, &shiftDown);
    QCoreApplication::sendEvent(&top, &shiftUp);
    QTest::keyClick(w, Qt::Key_Control);
    EXPECT_EQ(seen, "5 6 2 7 12/56 12/56 12/0 12/0");
    monitors.removeMonitor(*token);
}

TEST_F(PickerFilterTest, MovesWithNoButtonUpdateAndAReleaseAnywhereInTheAppPicks) {
    ChoosePointViewController* picker = open();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    p.screens.mouse = {640, 480};
    QTest::mouseMove(window->windowHandle(), QPoint(640, 420));
    EXPECT_EQ(picker->labelPoint->text(), "x: 640.00, y: 480.00");
    // Over the label too.
    p.screens.mouse = {5, 895};
    QTest::mouseMove(window->windowHandle(), picker->labelPoint->geometry().center());
    EXPECT_EQ(picker->labelPoint->text(), "x: 5.00, y: 895.00");

    // A release on the panel's own window picks as well, and still reaches its target.
    p.screens.mouse = {1, 2};
    panel->btnCurrent->setChecked(false);
    click(panel->btnCurrent);
    EXPECT_EQ(posted, (std::vector<Point>{{1, 2}}));
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(panel->btnCurrent->isChecked());
}

} // namespace
