#include "fakes/fake_platform.h"
#include "player/chord_release.h"
#include "player/hot_key_checker.h"
#include "player/hot_key_monitor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::uint16_t>;

const Keys kEmpty{};
const Keys kCommand{55};
const Keys kArmed{55, 58};

// Feeds events, returns what the completion saw ("F" false, "T" true).
std::string feed(player::HotKeyChecker& c, const std::vector<platform::InputEvent>& events) {
    std::string calls;
    for (const auto& e : events)
        c.checkHotKey(e, [&](bool stop) { calls += stop ? "T" : "F"; });
    return calls;
}

platform::InputEvent flags(std::uint16_t k) {
    return {12, k};
}
platform::InputEvent down(std::uint16_t k) {
    return {10, k};
}
platform::InputEvent up(std::uint16_t k) {
    return {11, k};
}

TEST(HotKeyChecker, TransitionTableFromEveryState) {
    struct Row {
        const char* what;
        platform::InputEvent event;
        // The state after the event and the completion's calls, from empty, [55], [55, 58].
        Keys after[3];
        const char* calls[3];
    };
    const Row rows[] = {
        {"flags 55", flags(55), {kCommand, kCommand, kCommand}, {"", "", ""}},
        {"flags 58", flags(58), {kEmpty, kArmed, kEmpty}, {"", "", ""}},
        {"flags 56", flags(56), {kEmpty, kCommand, kArmed}, {"", "", ""}},
        {"flags 54", flags(54), {kEmpty, kCommand, kArmed}, {"", "", ""}},
        {"flags 61", flags(61), {kEmpty, kCommand, kArmed}, {"", "", ""}},
        {"down S", down(1), {kEmpty, kEmpty, kEmpty}, {"", "", "F"}},
        {"down P", down(35), {kEmpty, kEmpty, kEmpty}, {"", "", "T"}},
        {"down 2", down(2), {kEmpty, kEmpty, kEmpty}, {"", "", ""}},
        {"down 55", down(55), {kEmpty, kEmpty, kEmpty}, {"", "", ""}},
        {"up S", up(1), {kEmpty, kCommand, kArmed}, {"", "", ""}},
        {"up 55", up(55), {kEmpty, kCommand, kArmed}, {"", "", ""}},
        // Other types are never asked for a key code, whatever it holds.
        {"left up 1", {2, 1}, {kEmpty, kCommand, kArmed}, {"", "", ""}},
        {"moved 55", {5, 55}, {kEmpty, kCommand, kArmed}, {"", "", ""}},
        {"type 0 35", {0, 35}, {kEmpty, kCommand, kArmed}, {"", "", ""}},
    };
    const Keys from[3] = {kEmpty, kCommand, kArmed};
    for (const auto& r : rows) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << r.what << " from state " << i);
            player::HotKeyChecker c;
            c.setKeyArray(from[i]);
            EXPECT_EQ(feed(c, {r.event}), r.calls[i]);
            EXPECT_EQ(c.keyArray(), r.after[i]);
        }
    }
}

TEST(HotKeyChecker, ChordSequences) {
    struct Case {
        const char* what;
        std::vector<platform::InputEvent> events;
        const char* calls;
    };
    const Case cases[] = {
        {"cmd opt S", {flags(55), flags(58), down(1)}, "F"},
        {"cmd opt P", {flags(55), flags(58), down(35)}, "T"},
        {"opt cmd S", {flags(58), flags(55), down(1)}, ""},
        {"cmd shift opt S", {flags(55), flags(56), flags(58), down(1)}, "F"},
        {"cmd opt S S", {flags(55), flags(58), down(1), down(1)}, "F"},
        {"cmd opt, opt released, S", {flags(55), flags(58), flags(58), down(1)}, ""},
        {"cmd pressed and released, opt, S", {flags(55), flags(55), flags(58), down(1)}, "F"},
        {"cmd opt, key up, mouse up, P", {flags(55), flags(58), up(7), {2, 0}, down(35)}, "T"},
        {"cmd opt, other key, S", {flags(55), flags(58), down(2), down(1)}, ""},
        {"right cmd, right opt, S", {flags(54), flags(61), down(1)}, ""},
        {"shift held with S", {flags(55), flags(58), flags(56), down(1)}, "F"},
        {"S then P need the chord again", {flags(55), flags(58), down(1), down(35)}, "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player::HotKeyChecker checker;
        EXPECT_EQ(feed(checker, c.events), c.calls);
    }
}

TEST(HotKeyChecker, SharedInstanceIsOneAndCompletesBeforeReset) {
    auto& shared = player::HotKeyChecker::shared();
    EXPECT_EQ(&shared, &player::HotKeyChecker::shared());
    shared.checkHotKey(flags(55), {});
    shared.checkHotKey(flags(58), {});
    Keys seen;
    shared.checkHotKey(down(35), [&](bool) { seen = player::HotKeyChecker::shared().keyArray(); });
    EXPECT_EQ(seen, kArmed);
    EXPECT_EQ(shared.keyArray(), kEmpty);
}

// ---- the chords' global monitor ---------------------------------------------------------------

TEST(HotKeyMonitor, HoldsAtMostOneMonitorUntilRemovedOrGone) {
    fakes::FakePlatform p;
    player::HotKeyChecker::shared().setKeyArray({});
    std::string calls;
    std::optional<platform::MonitorToken> first;
    {
        player::HotKeyMonitor monitor;
        first = monitor.install([&](bool stop) { calls += stop ? "T" : "F"; });
        ASSERT_TRUE(first);
        EXPECT_EQ(p.monitors.lastGlobalMask, platform::kHotKeyEventMask);
        for (const auto& e : {flags(55), flags(58), down(35)})
            p.monitors.deliver(e);
        EXPECT_EQ(calls, "T");

        // Installed again without a removal in between: the earlier monitor goes first.
        const auto second = monitor.install([&](bool stop) { calls += stop ? "T" : "F"; });
        ASSERT_TRUE(second);
        EXPECT_EQ(p.monitors.globalCount(), 1u);
        EXPECT_EQ(p.monitors.removed, std::vector<platform::MonitorToken>{*first});
        monitor.remove();
        monitor.remove();
        EXPECT_EQ(p.monitors.removed, (std::vector<platform::MonitorToken>{*first, *second}));

        // No token: nothing installed, nothing to remove.
        p.monitors.refuse = true;
        EXPECT_FALSE(monitor.install([&](bool) { calls += "?"; }));
        monitor.remove();
        EXPECT_EQ(p.monitors.removed.size(), 2u);

        p.monitors.refuse = false;
        ASSERT_TRUE(monitor.install([&](bool) { calls += "?"; }));
    }
    // Gone with its holder.
    EXPECT_EQ(p.monitors.globalCount(), 0u);
    EXPECT_EQ(p.monitors.removed.size(), 3u);
    EXPECT_EQ(calls, "T");
}

// ---- waiting for the chord's modifiers to go up ----------------------------------------------

TEST(ChordRelease, RunsOnceTheModifiersAreUpOrAfterTwoSeconds) {
    struct Case {
        std::vector<std::uint16_t> held;
        double releasedAt; // < 0: never
        double calledAt;
    };
    const Case cases[] = {
        {{}, -1, 0},
        {{56, 0}, -1, 0}, // other keys do not count
        {{55, 58}, 0.045, 0.05},
        {{54}, -1, 2.0},
        {{61}, -1, 2.0},
        {{58}, 1.5, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held.size() << " " << c.releasedAt);
        fakes::FakePlatform p;
        p.input.held.insert(c.held.begin(), c.held.end());
        if (c.releasedAt >= 0)
            p.scheduler.after(c.releasedAt, [&] { p.input.held.clear(); });
        std::vector<double> calls;
        player::whenChordKeysReleased([&] { calls.push_back(p.scheduler.now()); });
        EXPECT_TRUE(calls.empty()); // never inside the call
        p.scheduler.advance(5);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NEAR(calls[0], c.calledAt, 0.011);
        EXPECT_EQ(p.scheduler.pendingCount(), 0u);
    }
}

} // namespace
