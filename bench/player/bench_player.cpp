// The player's click timing under Xvfb, measured by an independent XInput2 listener, beside
// xdotool and a plain fixed-deadline XTest loop (the machine's own limit) in the same run.
#include "platform/qt/screen_mapping.h"
#include "platform/qt/timerfd_scheduler.h"
#include "platform/services.h"
#include "platform/x11/xtest_input_synth.h"
#include "player/mouse_click_sender.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using bench::collect;
using bench::settle;

struct Click : player::DeviceAction {
    explicit Click(double d) : d_(d) {}
    std::uint16_t keyCode() const override { return 0; }
    bool isKeyDown() const override { return true; }
    std::uint32_t eventType() const override { return 1; }
    platform::Point point() const override { return {100, 700}; }
    std::uint32_t eventButton() const override { return 0; }
    bool isKeyboard() const override { return false; }
    double delay() const override { return d_; }
    double d_;
};

class LeftSingle : public QObject, public player::MouseClickDelegate {
public:
    player::ClickButtonChoice selectedMouseButton() override {
        return player::ClickButtonChoice::left;
    }
    player::ClickKindChoice selectedClickType() override { return player::ClickKindChoice::single; }
};

bench::IntervalStats runFixedLoop(bench::XiListener& l, const std::string& display, int n,
                                  double interval) {
    settle(l);
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return {};
    bench::Deadlines deadlines;
    const long step = static_cast<long>(interval * 1e9);
    for (int i = 0; i < n; ++i) {
        deadlines.waitNext(step);
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
    }
    XSync(d, False);
    XCloseDisplay(d);
    return bench::pressStats(collect(l), 1, interval);
}

bench::IntervalStats runPlayer(bench::XiListener& l, int n, double delay) {
    settle(l);
    auto sender = player::MouseClickSender::create();
    LeftSingle delegate;
    sender->setDelegate(&delegate);
    player::ActionList list;
    for (int i = 0; i < n; ++i)
        list.push_back(std::make_shared<Click>(delay));
    QEventLoop loop;
    sender->setExeFinished([&loop] { QTimer::singleShot(0, &loop, &QEventLoop::quit); });
    sender->setClickArray(list);
    sender->execute();
    QTimer::singleShot(static_cast<int>(n * delay * 1000 * 3 + 5000), &loop, &QEventLoop::quit);
    loop.exec();
    return bench::pressStats(collect(l), 1, delay);
}

double ratio(double a, double b) {
    return b != 0 ? a / b : 0;
}

} // namespace

int main(int argc, char** argv) {
    const auto server = bench::startServer(1280, 800);
    if (!server)
        return 0;
    const testsupport::XvfbServer& x = *server;
    QApplication app(argc, argv);
    bench::XiListener listener(x.display());
    if (!listener.ok()) {
        std::fprintf(stderr, "no XInput2 listener\n");
        return 0;
    }

    platform::TimerfdScheduler scheduler;
    platform::x11::XTestInputSynth input(x.display(), &platform::logicalToRootPixels);
    bench::QuietConsole console;
    bench::FixedScreens screens({100, 700});
    platform::Services s;
    s.scheduler = &scheduler;
    s.input = &input;
    s.console = &console;
    s.screens = &screens;
    platform::ScopedServices guard(s);

    const auto xd1 = bench::runXdotoolClicks(listener, 2000, 1);
    const auto xd10 = bench::runXdotoolClicks(listener, 1000, 10);
    const auto fx1 = runFixedLoop(listener, x.display(), 8000, 0.001);
    const auto p1 = runPlayer(listener, 8000, 0.001);
    const auto p10 = runPlayer(listener, 1000, 0.010);

    bench::printStats("xdotool", "1ms", xd1);
    bench::printStats("xdotool", "10ms", xd10);
    bench::printStats("fixed", "1ms", fx1);
    bench::printStats("player", "1ms", p1);
    bench::printStats("player", "10ms", p10);

    bench::figure("player_rate_1ms", p1.rate, "clicks/s");
    bench::figure("player_drift_1ms", p1.driftMsPer1000, "ms/1000");
    bench::figure("player_drift_10ms", p10.driftMsPer1000, "ms/1000");
    bench::figure("player_p99_1ms", p1.p99ErrUs, "us");
    bench::figure("xdotool_rate_1ms", xd1.rate, "clicks/s");
    bench::figure("xdotool_drift_10ms", xd10.driftMsPer1000, "ms/1000");
    bench::figure("fixedloop_rate_1ms", fx1.rate, "clicks/s");
    bench::figure("player_rate_ratio_xdotool_1ms", ratio(p1.rate, xd1.rate), "x");
    bench::figure("player_p99_ratio_xdotool_1ms", ratio(p1.p99ErrUs, xd1.p99ErrUs), "x");
    bench::figure("player_drift_ratio_xdotool_10ms", ratio(p10.driftMsPer1000, xd10.driftMsPer1000),
                  "x");
    return 0;
}
