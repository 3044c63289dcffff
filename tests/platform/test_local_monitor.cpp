#include "platform/qt/real_event_monitors.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using platform::InputEvent;

constexpr std::uint64_t kUpMovedKeyUp =
    platform::eventMask({platform::kLeftMouseUp, platform::kMouseMoved, platform::kKeyUp});

// Takes the events it is shown and ignores them, so they travel on to the parent too.
class Probe : public QWidget {
public:
    using QWidget::QWidget;
    int releases = 0;
    int keyReleases = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        ++releases;
        e->ignore();
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        ++keyReleases;
        e->ignore();
    }
};

std::string describe(const std::vector<InputEvent>& v) {
    std::string s;
    for (const InputEvent& e : v)
        s += (s.empty() ? "" : " ") + std::to_string(e.type) + "/" + std::to_string(e.keyCode);
    return s;
}

struct LocalMonitorTest : ::testing::Test {
    void SetUp() override {
        top.resize(300, 200);
        child = new Probe(&top);
        child->setGeometry(50, 50, 100, 100);
        top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    }
    QWidget top;
    Probe* child = nullptr;
    platform::RealEventMonitors monitors;
};

TEST_F(LocalMonitorTest, EachEventReachesTheHandlerOnceAndGoesOn) {
    std::vector<InputEvent> got;
    const auto token = monitors.addLocalMonitor(kUpMovedKeyUp, [&](const InputEvent& e) {
        got.push_back(e);
        return e;
    });
    ASSERT_TRUE(token);

    // Through the window as the system delivers it (window, child, then the parent it
    // propagates to): one move there, one press (not selected), one release.
    QTest::mouseClick(top.windowHandle(), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(describe(got), "5/0 2/0");
    EXPECT_EQ(child->releases, 1);
    // Straight at the widget, twice: two events; other buttons give none.
    QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(child, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(describe(got), "5/0 2/0 2/0 2/0");
    EXPECT_EQ(child->releases, 4);

    got.clear();
    QTest::mouseMove(top.windowHandle(), QPoint(70, 70));
    // A key release with the X keycode of S (39) as its native scan code; auto-repeat and presses
    // give none.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_S, Qt::NoModifier, 39, 0, 0);
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_S, Qt::NoModifier, 39, 0, 0, QString(), true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, 39, 0, 0);
    QCoreApplication::sendEvent(child, &press);
    QCoreApplication::sendEvent(child, &repeat);
    QCoreApplication::sendEvent(child, &release);
    EXPECT_EQ(describe(got), "5/0 11/1");
    EXPECT_EQ(child->keyReleases, 2);
}

TEST_F(LocalMonitorTest, ModifierChangesTellTheirDirection) {
    std::vector<InputEvent> got;
    ASSERT_TRUE(monitors.addLocalMonitor(~0ULL, [&](const InputEvent& e) {
        got.push_back(e);
        return e;
    }));
    // Shift with its X keycode (50) as the native scan code, then a key release.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 50, 0, 0);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, 50, 0, 0);
    QKeyEvent sRelease(QEvent::KeyRelease, Qt::Key_S, Qt::NoModifier, 39, 0, 0);
    QCoreApplication::sendEvent(child, &press);
    QCoreApplication::sendEvent(child, &release);
    QCoreApplication::sendEvent(child, &sRelease);
    const std::vector<InputEvent> expected = {{12, 56, true}, {12, 56, false}, {11, 1, false}};
    EXPECT_EQ(got, expected);
}

TEST_F(LocalMonitorTest, MasksSelectAndRemovedMonitorsStop) {
    std::vector<InputEvent> keys, clicks;
    const auto keyToken =
        monitors.addLocalMonitor(platform::eventMask({platform::kKeyUp}), [&](const InputEvent& e) {
            keys.push_back(e);
            return e;
        });
    std::optional<platform::MonitorToken> clickToken;
    clickToken = monitors.addLocalMonitor(
        platform::eventMask({platform::kLeftMouseUp}), [&](const InputEvent& e) {
            clicks.push_back(e);
            monitors.removeMonitor(*clickToken); // from inside its own handler
            return e;
        });
    ASSERT_TRUE(keyToken && clickToken);
    QTest::mouseClick(top.windowHandle(), Qt::LeftButton, {}, QPoint(60, 60));
    QTest::mouseClick(top.windowHandle(), Qt::LeftButton, {}, QPoint(61, 60));
    QTest::keyRelease(child, Qt::Key_A);
    EXPECT_EQ(describe(clicks), "2/0");
    EXPECT_EQ(describe(keys), "11/0");
    monitors.removeMonitor(*keyToken);
    QTest::keyRelease(child, Qt::Key_B);
    EXPECT_EQ(keys.size(), 1U);
}

} // namespace
