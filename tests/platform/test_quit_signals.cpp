// The quit-signal watcher in this process: real signals, delivered to the main loop.
#include "platform/qt/quit_signals.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

TEST(QuitSignals, EachSignalReachesTheMainLoopAndTheDefaultsComeBack) {
    std::vector<int> seen;
    {
        platform::QuitSignals watcher([&](int signal) { seen.push_back(signal); });
        ASSERT_TRUE(watcher.isActive());
        platform::QuitSignals second([](int) {});
        EXPECT_FALSE(second.isActive()) << "one watcher at a time";

        for (int s : {SIGTERM, SIGINT, SIGHUP}) {
            ASSERT_EQ(raise(s), 0);
            EXPECT_TRUE(seen.empty() || seen.back() != s) << "handled inside the handler";
            EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.empty() && seen.back() == s; }, 5000));
        }
        EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
    }
    struct sigaction now {};
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
        ASSERT_EQ(sigaction(s, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << s;
    }
}

} // namespace
