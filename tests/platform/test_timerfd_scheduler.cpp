#include "platform/qt/timerfd_scheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::TimerfdScheduler;

// Runs a real event loop until `done` holds or the time-out passes.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

std::set<std::string> timerfdPaths() {
    std::set<std::string> out;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) {
            const std::string path = std::string("/proc/self/fd/") + e->d_name;
            char target[256] = {};
            const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, static_cast<size_t>(n)) == "anon_inode:[timerfd]")
                out.insert(e->d_name);
        }
        closedir(d);
    }
    return out;
}

// "it_value: (0, 0)" in the kernel's fdinfo: the timerfd is disarmed.
bool isDisarmed(const std::string& fd) {
    std::ifstream in("/proc/self/fdinfo/" + fd);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("it_value:", 0) == 0)
            return line.find("(0, 0)") != std::string::npos;
    return false;
}

TEST(TimerfdScheduler, FiresInDueOrderOnLaterPassesNeverInsideTheCall) {
    TimerfdScheduler s;
    ASSERT_TRUE(s.isValid());
    std::vector<std::string> fired;
    s.after(0.004, [&] { fired.push_back("4ms"); });
    s.after(0, [&] { fired.push_back("zero-a"); });
    s.after(-1, [&] { fired.push_back("zero-b"); }); // same due as zero: scheduling order
    s.at(s.now() - 10, [&] { fired.push_back("past"); });
    s.after(0.001, [&] {
        fired.push_back("1ms");
        s.after(0, [&] { fired.push_back("nested"); });
        EXPECT_EQ(fired.back(), "1ms"); // not inside the call either
    });
    s.every(0.002, true, [&] { fired.push_back("every"); });
    EXPECT_TRUE(fired.empty());

    const auto has = [&](const char* name) {
        return std::find(fired.begin(), fired.end(), name) != fired.end();
    };
    ASSERT_TRUE(runUntil([&] { return has("4ms") && has("nested"); }));
    // The repeating timer's first firing is at its start; later ones interleave by due time.
    const std::vector<std::string> head(fired.begin(), fired.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::string>{"past", "zero-a", "zero-b", "every", "1ms"}));
    // What a firing schedules for now comes after it (a busy machine may put the 4 ms timer
    // between them, so only the order against its parent is fixed).
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "nested"), 1);
    EXPECT_LT(std::find(fired.begin(), fired.end(), "1ms"),
              std::find(fired.begin(), fired.end(), "nested"));
}

TEST(TimerfdScheduler, WhatACallbackSchedulesForNowWaitsForTheNextPass) {
    // A chain that keeps rescheduling itself for "now" must let the rest of the loop run.
    TimerfdScheduler s;
    int chain = 0;
    int chainWhenPostedRan = -1;
    std::function<void()> step = [&] {
        if (++chain < 200)
            s.after(0, step);
    };
    s.after(0, step);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { chainWhenPostedRan = chain; }, Qt::QueuedConnection);
    ASSERT_TRUE(runUntil([&] { return chain == 200; }));
    ASSERT_GE(chainWhenPostedRan, 0);
    EXPECT_LT(chainWhenPostedRan, 20);
}

TEST(TimerfdScheduler, InvalidateInsideCallbacks) {
    TimerfdScheduler s;
    std::vector<std::string> fired;
    // A repeating timer that stops itself on its third firing.
    TimerfdScheduler::Id rep = 0;
    int repCount = 0;
    rep = s.every(0.001, false, [&] {
        if (++repCount == 3)
            s.invalidate(rep);
    });
    // A one-shot that cancels another due at the same wake, and one that looks at itself.
    TimerfdScheduler::Id victim = 0;
    TimerfdScheduler::Id self = 0;
    const double when = s.now() - 1;
    s.at(when, [&] {
        fired.push_back("killer");
        s.invalidate(victim);
    });
    victim = s.at(when, [&] { fired.push_back("victim"); });
    self = s.after(0, [&] {
        fired.push_back(s.isScheduled(self) ? "self scheduled" : "self done");
        s.invalidate(self); // harmless on a firing one-shot
    });
    s.invalidate(0);
    EXPECT_TRUE(s.isScheduled(victim));

    ASSERT_TRUE(runUntil([&] { return !s.isScheduled(rep); }));
    runUntil([] { return false; }, 30); // would show a fourth firing
    EXPECT_EQ(repCount, 3);
    EXPECT_EQ(fired, (std::vector<std::string>{"killer", "self done"}));
    EXPECT_FALSE(s.isScheduled(victim));
}

TEST(TimerfdScheduler, RepeatingFiringsStayOnTheGridAndSkipWhatAStallMissed) {
    TimerfdScheduler s;
    // Never early: the k-th firing comes no sooner than k intervals after the start.
    const double interval = 0.002;
    const double t0 = s.now();
    std::vector<double> at;
    const auto id = s.every(interval, false, [&] { at.push_back(s.now()); });
    ASSERT_TRUE(runUntil([&] { return at.size() >= 10; }));
    s.invalidate(id);
    for (std::size_t k = 0; k < at.size(); ++k)
        EXPECT_GE(at[k], t0 + static_cast<double>(k + 1) * interval) << "firing " << k;

    // A 200 ms stall on a 10 ms grid: catching up would fire every missed point; skipping keeps
    // at most the last 50 ms of them.
    const double start = s.now();
    int count = 0;
    TimerfdScheduler::Id stalled = 0;
    stalled = s.every(0.010, true, [&] {
        ++count;
        if (count == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (s.now() >= start + 0.300)
            s.invalidate(stalled);
    });
    ASSERT_TRUE(runUntil([&] { return !s.isScheduled(stalled); }));
    EXPECT_LE(count, 22); // 31 grid points up to 300 ms, 14 or more of them skipped
    EXPECT_GE(count, 2);
}

TEST(TimerfdScheduler, IdleLeavesTheTimerfdDisarmed) {
    const std::set<std::string> before = timerfdPaths();
    TimerfdScheduler s;
    std::set<std::string> fds = timerfdPaths();
    for (const std::string& fd : before)
        fds.erase(fd);
    ASSERT_EQ(fds.size(), 1U);
    const std::string fd = *fds.begin();
    EXPECT_TRUE(isDisarmed(fd));

    const auto far = s.after(3600, [] {});
    EXPECT_FALSE(isDisarmed(fd));
    s.invalidate(far);
    EXPECT_TRUE(isDisarmed(fd));

    bool fired = false;
    s.after(0.001, [&] { fired = true; });
    ASSERT_TRUE(runUntil([&] { return fired; }));
    EXPECT_TRUE(isDisarmed(fd));
}

} // namespace

namespace {

TEST(TimerfdScheduler, CancelAllDestroysWhatTheCallbacksHoldAtOnce) {
    platform::TimerfdScheduler s;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    bool fired = false;
    s.after(0, [held, &fired] { fired = true; });
    s.every(0.001, true, [held] {});
    held.reset();
    ASSERT_FALSE(watch.expired());
    s.cancelAll();
    EXPECT_TRUE(watch.expired());
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(fired);
}

} // namespace
