#include "fakes/fake_platform.h"
#include "player/mouse_click_sender.h"

#include <QObject>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using player::ActionList;
using player::ClickButtonChoice;
using player::ClickKindChoice;

struct TestAction final : player::DeviceAction {
    bool keyboard = false;
    std::uint32_t type = 1;
    platform::Point p;
    std::uint32_t button = 0;
    std::uint16_t code = 0;
    bool down = false;
    double wait = 0;

    std::uint16_t keyCode() const override { return code; }
    bool isKeyDown() const override { return down; }
    std::uint32_t eventType() const override { return type; }
    platform::Point point() const override { return p; }
    std::uint32_t eventButton() const override { return button; }
    bool isKeyboard() const override { return keyboard; }
    double delay() const override { return wait; }
};

std::shared_ptr<const player::DeviceAction> mouse(std::uint32_t type, double x, double y,
                                                  double delay, std::uint32_t button = 0) {
    auto a = std::make_shared<TestAction>();
    a->type = type;
    a->p = {x, y};
    a->button = button;
    a->wait = delay;
    a->code = 99; // never asked on the mouse path
    return a;
}

std::shared_ptr<const player::DeviceAction> key(std::uint16_t code, bool down, double delay,
                                                std::uint32_t type) {
    auto a = std::make_shared<TestAction>();
    a->keyboard = true;
    a->type = type;
    a->code = code;
    a->down = down;
    a->wait = delay;
    return a;
}

class TestDelegate : public QObject, public player::MouseClickDelegate {
public:
    TestDelegate(ClickButtonChoice b, ClickKindChoice k) : button(b), kind(k) {}
    ClickButtonChoice selectedMouseButton() override {
        asked.push_back("button");
        return button;
    }
    ClickKindChoice selectedClickType() override {
        asked.push_back("type");
        return kind;
    }
    ClickButtonChoice button;
    ClickKindChoice kind;
    std::vector<std::string> asked;
};

class Player : public ::testing::Test {
protected:
    void SetUp() override {
        s->setExeFinished([this] { ++finished; });
    }
    void start(ActionList list) {
        s->setClickArray(std::move(list));
        s->execute();
    }
    std::vector<double> postTimes() const {
        std::vector<double> t;
        for (const auto& e : p.input.posted)
            t.push_back(e.time);
        return t;
    }

    fakes::FakePlatform p;
    std::shared_ptr<player::MouseClickSender> s = player::MouseClickSender::create();
    int finished = 0;
};

TEST_F(Player, EndsAtOnceWithNothingToPlayOrWhenStopped) {
    struct Case {
        bool needExecute;
        std::size_t items;
    };
    for (const Case c : {Case{true, 0}, Case{false, 0}, Case{false, 2}}) {
        SCOPED_TRACE(testing::Message() << c.needExecute << " " << c.items);
        finished = 0;
        s->setNeedExecute(c.needExecute);
        start(ActionList(c.items, mouse(1, 1, 1, 0)));
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(p.scheduler.pendingCount(), 0u);
        p.scheduler.advance(5);
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(p.input.posted.empty());
    }
}

TEST_F(Player, ZeroDelayActsOnALaterPassNotInsideExecute) {
    start({mouse(5, 10, 20, 0)});
    EXPECT_TRUE(p.input.posted.empty());
    EXPECT_EQ(finished, 0);
    p.scheduler.runPending();
    EXPECT_EQ(p.input.transcript(), "t=0.000 move @(10,880)");
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(s->clickArray().empty());
}

TEST(PlayerTiming, EveryWaitIsTheDelayOverTheRateAsAFloat) {
    for (const float rate : {1.0f, 2.0f, 0.5f, 0.1f}) {
        SCOPED_TRACE(rate);
        fakes::FakePlatform q;
        auto sender = player::MouseClickSender::create();
        sender->setRate(rate);
        sender->setClickArray({mouse(5, 0, 0, 1), mouse(5, 0, 0, 1), mouse(5, 0, 0, 3)});
        sender->execute();
        q.scheduler.advance(100);
        const double w = 1.0 / static_cast<double>(rate);
        ASSERT_EQ(q.input.posted.size(), 3u);
        EXPECT_EQ(q.input.posted[0].time, w);
        EXPECT_EQ(q.input.posted[1].time, w + w);
        EXPECT_EQ(q.input.posted[2].time, w + w + 3.0 / static_cast<double>(rate));
    }
    EXPECT_NE(1.0 / static_cast<double>(0.1f), 10.0); // 0.1f is 0.10000000149011612
}

TEST(PlayerDelegate, ChoosesButtonAndKindForEveryMouseAction) {
    struct Case {
        ClickButtonChoice button;
        ClickKindChoice kind;
        const char* transcript;
    };
    const Case cases[] = {
        {ClickButtonChoice::left, ClickKindChoice::single,
         "t=1.000 down L @(100,699.5) | t=1.000 up L @(100,699.5)"},
        {ClickButtonChoice::right, ClickKindChoice::doubleClick,
         "t=1.000 down R @(100,699.5) | t=1.000 up R @(100,699.5) | "
         "t=1.000 down R @(100,699.5) | t=1.000 up R @(100,699.5)"},
    };
    for (const auto& c : cases) {
        fakes::FakePlatform q;
        auto sender = player::MouseClickSender::create();
        TestDelegate d(c.button, c.kind);
        sender->setDelegate(&d);
        // A move (type 5) on button 0 still becomes a click of the delegate's choice.
        sender->setClickArray({mouse(5, 100, 200.5, 1)});
        sender->execute();
        q.scheduler.advance(2);
        EXPECT_EQ(q.input.transcript(), c.transcript);
        EXPECT_EQ(d.asked, (std::vector<std::string>{"button", "type"}));
        EXPECT_EQ(q.console.lines, (std::vector<std::string>{"point = (100.0, 200.5)"}));
        EXPECT_EQ(q.console.logs, (std::vector<std::string>{"执行一次"}));
        if (c.kind == ClickKindChoice::doubleClick) { // the second pair is the same two events
            EXPECT_EQ(q.input.posted[2].event, q.input.posted[0].event);
        }
    }
}

TEST_F(Player, WithoutDelegateEachActionIsOneEventOfItsOwnKind) {
    // isKeyboard alone decides the path: the key action's type 1 and the mouse actions' key
    // codes play no part.
    start({mouse(3, 5, 100, 0.25, 1), mouse(4, 5, 100, 0.5, 1), key(12, true, 0, 1),
           key(0, false, 0.25, 11), mouse(5, 7.5, 0, 0)});
    p.scheduler.advance(5);
    EXPECT_EQ(p.input.transcript(),
              "t=0.250 down R @(5,800) | t=0.750 up R @(5,800) | t=0.750 key 12 down | "
              "t=1.000 key 0 up | t=1.000 move @(7.5,900) | t=1.000 key 12 up");
    EXPECT_EQ(p.console.lines,
              (std::vector<std::string>{"point = (5.0, 100.0)", "point = (5.0, 100.0)",
                                        "point = (7.5, 0.0)"}));
    EXPECT_EQ(p.console.logs.size(), 5u);
    EXPECT_EQ(finished, 1);
}

TEST_F(Player, FailedCreationSkipsOnlyThatEvent) {
    TestDelegate d(ClickButtonChoice::left, ClickKindChoice::doubleClick);
    p.input.failCreateAt = {0, 3}; // the lone event, then the second click's down
    start({mouse(1, 0, 0, 0)});
    p.scheduler.runPending();
    EXPECT_EQ(p.input.transcript(), "");
    EXPECT_EQ(p.console.logs.size(), 1u);
    s->setDelegate(&d);
    start({mouse(1, 0, 900, 0), mouse(1, 0, 0, 0)});
    p.scheduler.runPending();
    EXPECT_EQ(p.input.transcript(),
              "t=0.000 down L @(0,0) | t=0.000 up L @(0,0) | t=0.000 down L @(0,0) | "
              "t=0.000 up L @(0,0) | t=0.000 up L @(0,900) | t=0.000 up L @(0,900)");
    EXPECT_EQ(finished, 2);
}

TEST(EventPoint, FlipsAgainstTheMainScreenHeightOrStaysWithoutOne) {
    fakes::FakePlatform p;
    struct Case {
        platform::Point in, out;
    };
    for (const Case c : {Case{{0, 0}, {0, 900}}, Case{{0, 900}, {0, 0}},
                         Case{{12.5, 100}, {12.5, 800}}, Case{{-3, 1000}, {-3, -100}}})
        EXPECT_EQ(player::eventPoint(c.in), c.out);
    p.screens.frame = platform::Rect{200, 50, 800, 600}; // origin and width play no part
    EXPECT_EQ(player::eventPoint({1, 100}), (platform::Point{1, 500}));
    p.screens.frame.reset();
    EXPECT_EQ(player::eventPoint({1, 100}), (platform::Point{1, 100}));

    auto s = player::MouseClickSender::create();
    s->setClickArray({mouse(5, 30, 40, 0)});
    s->execute();
    p.scheduler.runPending();
    EXPECT_EQ(p.input.transcript(), "t=0.000 move @(30,40)");
}

TEST(PointLine, ShortestRoundTripWithAPointForWholeNumbers) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {{100, "100.0"},
                          {200.5, "200.5"},
                          {0.1, "0.1"},
                          {-0.0, "-0.0"},
                          {-12, "-12.0"},
                          {100000, "100000.0"},
                          {0.0001, "0.0001"},
                          {1234567.125, "1234567.125"},
                          {-2.5e-4, "-0.00025"},
                          {1e15, "1000000000000000.0"},
                          {1e16, "1e+16"},
                          {1e20, "1e+20"},
                          {1.0 / 3, "0.3333333333333333"},
                          {1e-7, "1e-07"},
                          {std::nan(""), "nan"},
                          {HUGE_VAL, "inf"},
                          {-HUGE_VAL, "-inf"}};
    for (const auto& c : cases)
        EXPECT_EQ(player::MouseClickSender::formatCoordinate(c.v), c.text);
}

TEST(PlayerTiming, AWaitThatIsNotFiniteOrNegativeCountsAsZero) {
    // Each bad row plays at once after the one before it, and the rows after it keep their own
    // delays: the chain of due times is not dragged into NaN or into the past.
    const double nan = std::nan("");
    fakes::FakePlatform q;
    q.scheduler.advance(10);
    auto sender = player::MouseClickSender::create();
    ActionList list;
    for (const double bad : {nan, HUGE_VAL, -HUGE_VAL, -5.0, -0.04}) {
        list.push_back(mouse(5, 0, 0, bad));
        list.push_back(mouse(5, 0, 0, 1));
    }
    sender->setClickArray(list);
    sender->execute();
    q.scheduler.advance(100);
    std::vector<double> times;
    for (const auto& e : q.input.posted)
        times.push_back(e.time);
    EXPECT_EQ(times, (std::vector<double>{10, 11, 11, 12, 12, 13, 13, 14, 14, 15}));
    // The items keep their own values; only the wait is mended.
    EXPECT_TRUE(std::isnan(list[0]->delay()));
    EXPECT_EQ(list[6]->delay(), -5.0);
}

TEST_F(Player, StopKillsTheScheduledStepEvenIfStartedAgain) {
    start({mouse(5, 1, 1, 1)});
    p.scheduler.advance(0.25);
    s->setNeedExecute(false);
    s->setNeedExecute(true); // back on, but the step was scheduled before the stop
    p.scheduler.advance(0.25);
    start({mouse(5, 2, 2, 1)}); // a new run before the old wait has run out
    p.scheduler.advance(5);
    EXPECT_EQ(p.input.transcript(), "t=1.500 move @(2,898)");
    EXPECT_EQ(p.console.lines, (std::vector<std::string>{"point = (2.0, 2.0)"}));
    EXPECT_EQ(finished, 1);
}

TEST_F(Player, FieldsChangedMidWaitApplyFromTheNextStep) {
    // A new rate leaves the scheduled wait alone; a new list is played from its front by the
    // step already scheduled.
    start({mouse(5, 0, 0, 1), mouse(5, 1, 0, 1)});
    p.scheduler.advance(0.5);
    s->setRate(2);
    p.scheduler.advance(1.25); // first at 1.0, second at 1.5
    EXPECT_EQ(p.input.transcript(), "t=1.000 move @(0,900) | t=1.500 move @(1,900)");
    p.input.clear();
    start({mouse(5, 0, 0, 1)}); // due at 2.25
    p.scheduler.advance(0.25);
    s->setClickArray({mouse(5, 5, 0, 9), mouse(5, 6, 0, 3)});
    p.scheduler.advance(5);
    EXPECT_EQ(p.input.transcript(), "t=2.250 move @(5,900) | t=3.750 move @(6,900)");
    EXPECT_EQ(finished, 2);
}

TEST_F(Player, TwoExecutesMakeTwoChainsOverOneList) {
    start({mouse(5, 1, 0, 1), mouse(5, 2, 0, 1), mouse(5, 3, 0, 1)});
    s->execute();
    p.scheduler.advance(10);
    EXPECT_EQ(p.input.transcript(),
              "t=1.000 move @(1,900) | t=1.000 move @(2,900) | t=2.000 move @(3,900)");
    EXPECT_EQ(finished, 1);
}

TEST_F(Player, DelegateGoneMidListMeansOwnTypesAndButtons) {
    auto* d = new TestDelegate(ClickButtonChoice::right, ClickKindChoice::single);
    s->setDelegate(d);
    start({mouse(1, 0, 0, 1), mouse(2, 0, 0, 1)});
    p.scheduler.advance(1);
    delete d;
    EXPECT_EQ(s->delegate(), nullptr);
    p.scheduler.advance(1);
    EXPECT_EQ(p.input.transcript(),
              "t=1.000 down R @(0,900) | t=1.000 up R @(0,900) | t=2.000 up L @(0,900)");
}

TEST_F(Player, EndClosureMayRestartThePlayerFromInsideItsCall) {
    const ActionList clientList{mouse(1, 0, 0, 1), mouse(2, 0, 0, 1)};
    std::vector<std::string> ends;
    // The captured string dies with the closure; the player must keep its own copy alive.
    s->setExeFinished([this, &ends, clientList, tag = std::string(64, 'a')] {
        s->setExeFinished([&ends] { ends.push_back("second"); });
        s->setClickArray(clientList);
        s->execute();
        ends.push_back("first " + tag.substr(0, 1));
    });
    start(clientList);
    p.scheduler.advance(10);
    EXPECT_EQ(ends, (std::vector<std::string>{"first a", "second"}));
    EXPECT_EQ(p.input.posted.size(), 4u);
    EXPECT_EQ(clientList.size(), 2u); // only the player's copy is consumed
    EXPECT_EQ(postTimes(), (std::vector<double>{1, 2, 3, 4}));
}

TEST(PlayerLifetime, AScheduledStepKeepsThePlayerUntilItHasRun) {
    fakes::FakePlatform p;
    std::weak_ptr<player::MouseClickSender> weak;
    {
        auto s = player::MouseClickSender::create();
        weak = s;
        s->setClickArray({mouse(1, 0, 0, 1), mouse(2, 0, 0, 1)});
        s->execute();
    }
    p.scheduler.advance(1);
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(p.console.lines.back(), "point = (0.0, 0.0)");
    p.scheduler.advance(1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(p.input.posted.size(), 2u);
    EXPECT_EQ(p.console.lines.back(), "MouseClick deinit");

    // A stopped player goes when its dead step fires, having done nothing.
    p.console.lines.clear();
    {
        auto s = player::MouseClickSender::create();
        weak = s;
        s->setClickArray({mouse(1, 0, 0, 1)});
        s->execute();
        s->setNeedExecute(false);
    }
    EXPECT_FALSE(weak.expired());
    p.scheduler.advance(1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(p.console.lines, (std::vector<std::string>{"MouseClick deinit"}));
    EXPECT_EQ(p.input.posted.size(), 2u);
}

// ---- what the player leaves pressed ------------------------------------------------------------

TEST(PlayerReleases, NothingStaysHeldAfterAStopAnEndOrTheLastReference) {
    struct Case {
        const char* name;
        // Plays a list whose first step presses something, then leaves the player its way.
        std::function<void(fakes::FakePlatform&, std::shared_ptr<player::MouseClickSender>&)> leave;
        const char* transcript;
    };
    const Case cases[] = {
        {"stop",
         [](auto& p, auto& s) {
             s->setClickArray({key(56, true, 0, 10), mouse(1, 0, 0, 0), key(0, true, 1, 10)});
             s->execute();
             p.scheduler.advance(0.5);
             s->setNeedExecute(false);
         },
         "t=0.000 key 56 down | t=0.000 down L @(0,900) | t=0.500 up L @(300,800) | "
         "t=0.500 key 56 up"},
        {"end of the list",
         [](auto& p, auto& s) {
             s->setClickArray({key(56, true, 0, 10), key(57, true, 1, 10)});
             s->execute();
             p.scheduler.advance(5);
         },
         "t=0.000 key 56 down | t=1.000 key 57 down | t=1.000 key 56 up | t=1.000 key 57 up"},
        {"up event not created",
         [](auto& p, auto& s) {
             TestDelegate d(ClickButtonChoice::right, ClickKindChoice::single);
             s->setDelegate(&d);
             p.input.failCreateAt = {1};
             s->setClickArray({mouse(1, 0, 0, 0)});
             s->execute();
             p.scheduler.advance(5);
         },
         "t=0.000 down R @(0,900) | t=0.000 up R @(300,800)"},
        {"last reference",
         [](auto& p, auto& s) {
             s->setClickArray({key(56, true, 0, 10), key(0, true, 1, 10)});
             s->execute();
             p.scheduler.runPending();
             s->setClickArray({}); // the next step finds nothing and goes with the player
             s.reset();
             p.scheduler.advance(2);
         },
         "t=0.000 key 56 down | t=1.000 key 56 up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakePlatform p;
        p.screens.mouse = {300, 100};
        auto s = player::MouseClickSender::create();
        std::set<std::uint16_t> heldAtEnd{999};
        s->setExeFinished([&] { heldAtEnd = p.input.held; });
        c.leave(p, s);
        EXPECT_EQ(p.input.transcript(), c.transcript);
        EXPECT_TRUE(p.input.held.empty());
        if (heldAtEnd.count(999) == 0) { // released before the end closure ran
            EXPECT_TRUE(heldAtEnd.empty());
        }
        s.reset();
        EXPECT_EQ(p.input.transcript(), c.transcript); // nothing more on teardown
    }
}

TEST_F(Player, ModifierChangesToggleFromWhatThePlayerLeftThem) {
    // Recorded flags-changed items all say "not down"; a press must still be played as one.
    start({key(56, false, 0, 12), key(56, false, 1, 12), key(58, false, 1, 12),
           key(3, false, 1, 11)});
    p.scheduler.advance(10);
    EXPECT_EQ(p.input.transcript(), "t=0.000 key 56 down | t=1.000 key 56 up | "
                                    "t=2.000 key 58 down | t=3.000 key 3 up | t=3.000 key 58 up");
    EXPECT_TRUE(p.console.lines.empty());
    EXPECT_EQ(p.console.logs, std::vector<std::string>(4, "执行一次"));
}

TEST(PlayerTiming, WaitsRunFromDueTimesSoLatenessDoesNotAddUp) {
    struct Case {
        std::vector<double> late; // how late each scheduled step fires
        std::vector<double> times;
    };
    const Case cases[] = {
        {{0.02, 0.02, 0.02}, {1.02, 2.02, 3.02}},
        {{0, 0.2, 0}, {1.0, 2.2, 3.2}}, // beyond 50 ms: the chain starts again from then
    };
    for (const auto& c : cases) {
        fakes::FakePlatform q;
        std::deque<double> late(c.late.begin(), c.late.end());
        q.scheduler.lateness = [&] {
            const double l = late.empty() ? 0 : late.front();
            if (!late.empty())
                late.pop_front();
            return l;
        };
        auto sender = player::MouseClickSender::create();
        sender->setClickArray({mouse(5, 0, 0, 1), mouse(5, 0, 0, 1), mouse(5, 0, 0, 1)});
        sender->execute();
        q.scheduler.advance(10);
        ASSERT_EQ(q.input.posted.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(q.input.posted[i].time, c.times[i], 1e-9) << i;
    }
}

} // namespace
