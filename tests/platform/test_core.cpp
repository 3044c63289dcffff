#include "fakes/fake_platform.h"

#include <gtest/gtest.h>

namespace {

TEST(FakeScheduler, FiresInDueOrderAndNeverInsideTheSchedulingCall) {
    fakes::FakePlatform p;
    std::vector<std::string> fired;
    p.scheduler.after(0, [&] { fired.push_back("zero"); });
    EXPECT_TRUE(fired.empty());
    p.scheduler.after(0.5, [&] { fired.push_back("half"); });
    p.scheduler.after(0.25, [&] {
        fired.push_back("quarter");
        p.scheduler.after(0.1, [&] { fired.push_back("nested"); });
    });
    p.scheduler.advance(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"zero", "quarter", "nested", "half"}));
}

TEST(FakeScheduler, RepeatingTimerStaysOnItsGridAndStopsWhenInvalidated) {
    fakes::FakePlatform p;
    std::vector<double> at;
    platform::Scheduler::Id id = 0;
    id = p.scheduler.every(1.0, true, [&] {
        at.push_back(p.scheduler.now());
        if (at.size() == 3)
            p.scheduler.invalidate(id);
    });
    p.scheduler.advance(10);
    EXPECT_EQ(at, (std::vector<double>{0, 1, 2}));
    EXPECT_FALSE(p.scheduler.isScheduled(id));
}

TEST(NotificationCenter, DeliversSynchronouslyAndForgetsDeadObservers) {
    platform::NotificationCenter nc;
    int got = 0;
    auto* obs = new QObject;
    nc.addObserver(obs, "N",
                   [&](const platform::Notification& n) { got += std::any_cast<int>(n.object); });
    nc.post("N", 2);
    nc.post("Other", 5);
    EXPECT_EQ(got, 2);
    delete obs;
    nc.post("N", 3);
    EXPECT_EQ(got, 2);
}

// The one place the numbers are written out: the action numbering files and monitors share.
TEST(EventTypes, NamesAndMasksAreTheActionNumbers) {
    using namespace platform;
    const std::uint32_t types[] = {
        kLeftMouseDown,    kLeftMouseUp,       kRightMouseDown, kRightMouseUp, kMouseMoved,
        kLeftMouseDragged, kRightMouseDragged, kKeyDown,        kKeyUp,        kFlagsChanged};
    EXPECT_EQ(std::vector<std::uint32_t>(std::begin(types), std::end(types)),
              (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 10, 11, 12}));
    EXPECT_EQ(kMouseEventMask, 0x3EU);
    EXPECT_EQ(kMotionEventMask, 0xE0U);
    EXPECT_EQ(kKeyboardEventMask, 0x1C00U);
    EXPECT_EQ(kHotKeyEventMask, 0x1C04U);
    EXPECT_TRUE(selectsEvent(kHotKeyEventMask, kLeftMouseUp));
    EXPECT_FALSE(selectsEvent(kHotKeyEventMask, kLeftMouseDown));
    EXPECT_FALSE(selectsEvent(~0ULL, 64)); // no bit for it
    EXPECT_EQ(eventMask({64, 100}), 0U);
}

} // namespace
