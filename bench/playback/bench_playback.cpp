// Replay timing under Xvfb: a 2,000-event recording with delays of 1 to 50 ms played by the
// playback window's own player (the recorder answering its request, the real timerfd scheduler
// and XTest) at rates 1 and 2, beside the same list played by one xdotool process running a
// generated command sequence (`sleep` before each `mousedown`/`mouseup`/`keydown`/`keyup`, the
// key commands without their default 12 ms delay).
// An independent XInput2 listener time-stamps every arrival.
//
// Per event: how far its arrival is from its place on the list's schedule (the sums of the delays
// / rate), the schedule laid over the arrivals at their median offset so that a constant latency
// from post to arrival counts for nothing; also the error of each interval alone. Drift: the span
// from the first arrival to the last minus the sum of the delays / rate. Beside them, a plain loop
// posting the same list with XTest on absolute deadlines (clock_nanosleep): what this machine
// allows.
#include "support/bench_support.h"

#include "app/storyboard/scenes.h"
#include "platform/notification_center.h"
#include "platform/qt/screen_mapping.h"
#include "platform/qt/timerfd_scheduler.h"
#include "platform/services.h"
#include "platform/x11/xtest_input_synth.h"
#include "recorder/playback_control_view_controller.h"
#include "recorder/recorder_view_controller.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr int kEvents = 2000;
constexpr int kXKeyA = 38;

// Left down, left up, A down, A up, over and over, each after 1..50 ms (a fixed seed).
std::vector<recorder::PlaybackItem> makeRecording() {
    std::mt19937 gen(20210907);
    std::uniform_int_distribution<int> ms(1, 50);
    std::vector<recorder::PlaybackItem> items;
    const std::uint32_t types[] = {1, 2, 10, 11};
    for (int i = 0; i < kEvents; ++i) {
        const std::uint32_t type = types[i % 4];
        items.push_back({type, 0, type >= 10 ? "A" : "", 100, 700, ms(gen) / 1000.0});
    }
    return items;
}

struct Stats {
    std::size_t seen = 0;
    // |arrival - its place on the schedule|
    double p50Us = 0;
    double p99Us = 0;
    double maxUs = 0;
    // |interval - delay / rate|
    double intervalP50Us = 0;
    double intervalP99Us = 0;
    double driftMs = 0;
};

// Arrivals matched to the list in order: each item gives exactly one raw event.
Stats stats(const std::vector<bench::Arrival>& all,
            const std::vector<recorder::PlaybackItem>& items, double rate) {
    std::vector<double> t;
    for (const auto& a : all) {
        const bool button =
            (a.type == XI_RawButtonPress || a.type == XI_RawButtonRelease) && a.detail == 1;
        const bool key =
            (a.type == XI_RawKeyPress || a.type == XI_RawKeyRelease) && a.detail == kXKeyA;
        if (button || key)
            t.push_back(a.time);
    }
    Stats s;
    s.seen = t.size();
    if (t.size() != items.size() || t.size() < 2)
        return s;
    std::vector<double> offset{0};
    std::vector<double> intervalErr;
    double due = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        const double expected = items[i].delay / rate;
        due += expected;
        offset.push_back(t[i] - t.front() - due);
        intervalErr.push_back(std::fabs((t[i] - t[i - 1]) - expected) * 1e6);
    }
    const double median = bench::percentile(offset, 50);
    std::vector<double> err;
    for (const double o : offset)
        err.push_back(std::fabs(o - median) * 1e6);
    s.p50Us = bench::percentile(err, 50);
    s.p99Us = bench::percentile(err, 99);
    s.maxUs = bench::percentile(err, 100);
    s.intervalP50Us = bench::percentile(intervalErr, 50);
    s.intervalP99Us = bench::percentile(intervalErr, 99);
    s.driftMs = offset.back() * 1e3;
    return s;
}

// Lets the last arrivals come in.
void drain() {
    for (int i = 0; i < 20; ++i) {
        timespec ts{0, 10'000'000};
        nanosleep(&ts, nullptr);
        QCoreApplication::processEvents();
    }
}

// Starts clean: what is still arriving from before is dropped.
void settleProcessingEvents(bench::XiListener& l) {
    drain();
    l.take();
}

Stats runPlayback(bench::XiListener& l, recorder::PlaybackControlViewController& pb,
                  const std::vector<recorder::PlaybackItem>& items, double rate) {
    pb.stepper->setValue(rate);
    settleProcessingEvents(l);
    pb.playNow();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pb.startBtn->isEnabled())
            loop.quit();
    });
    poll.start(50);
    loop.exec();
    drain();
    return stats(l.take(), items, rate);
}

Stats runXdotool(bench::XiListener& l, const std::vector<recorder::PlaybackItem>& items,
                 double rate) {
    std::string cmd = "xdotool mousemove 100 100";
    for (const auto& it : items) {
        char sleep[48];
        std::snprintf(sleep, sizeof sleep, " sleep %.6f", it.delay / rate);
        cmd += sleep;
        switch (it.actionType) {
        case 1:
            cmd += " mousedown 1";
            break;
        case 2:
            cmd += " mouseup 1";
            break;
        case 10:
            cmd += " keydown --delay 0 a";
            break;
        default:
            cmd += " keyup --delay 0 a";
            break;
        }
    }
    settleProcessingEvents(l);
    if (std::system(cmd.c_str()) != 0)
        return {};
    drain();
    return stats(l.take(), items, rate);
}

Stats runFixedLoop(bench::XiListener& l, const std::string& display,
                   const std::vector<recorder::PlaybackItem>& items) {
    settleProcessingEvents(l);
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return {};
    const int keycode = kXKeyA;
    bench::Deadlines deadlines;
    for (const auto& it : items) {
        deadlines.waitNext(std::lround(it.delay * 1e9));
        switch (it.actionType) {
        case 1:
        case 2:
            XTestFakeMotionEvent(d, -1, 100, 100, CurrentTime);
            XTestFakeButtonEvent(d, 1, it.actionType == 1 ? True : False, CurrentTime);
            break;
        default:
            XTestFakeKeyEvent(d, keycode, it.actionType == 10 ? True : False, CurrentTime);
            break;
        }
        XFlush(d);
    }
    XSync(d, False);
    XCloseDisplay(d);
    drain();
    return stats(l.take(), items, 1);
}

void print(const char* who, double rate, const Stats& s) {
    std::printf("# %-9s rate %.0f: %zu of %d events; error p50 %.0f us p99 %.0f us max %.0f us; "
                "interval error p50 %.0f us p99 %.0f us; drift %.2f ms over the list\n",
                who, rate, s.seen, kEvents, s.p50Us, s.p99Us, s.maxUs, s.intervalP50Us,
                s.intervalP99Us, s.driftMs);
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
    platform::NotificationCenter notifications;
    platform::Services s;
    s.scheduler = &scheduler;
    s.input = &input;
    s.console = &console;
    s.screens = &screens;
    s.notifications = &notifications;
    platform::ScopedServices guard(s);

    const auto items = makeRecording();
    double total = 0;
    for (const auto& it : items)
        total += it.delay;
    std::printf("# %d events, delays 1..50 ms, %.1f s at rate 1\n", kEvents, total);

    // The recorder answers the window's request with its list, as in the application.
    recorder::RecorderViewController rec;
    std::unique_ptr<QWidget> recView(rec.view());
    rec.dataArray = items;
    recorder::PlaybackControlViewController pb;
    pb.viewLoader = [](platform::ViewController& vc) {
        return app::scenes::loadPlaybackControlView(
            static_cast<recorder::PlaybackControlViewController&>(vc));
    };
    std::unique_ptr<QWidget> pbView(pb.view());

    const Stats p1 = runPlayback(listener, pb, items, 1);
    const Stats p2 = runPlayback(listener, pb, items, 2);
    const Stats x1 = runXdotool(listener, items, 1);
    const Stats x2 = runXdotool(listener, items, 2);
    const Stats f1 = runFixedLoop(listener, x.display(), items);

    print("playback", 1, p1);
    print("playback", 2, p2);
    print("xdotool", 1, x1);
    print("xdotool", 2, x2);
    print("fixedloop", 1, f1);

    bench::figure("playback_p50_rate1", p1.p50Us, "us");
    bench::figure("playback_p99_rate1", p1.p99Us, "us");
    bench::figure("playback_drift_rate1", p1.driftMs, "ms");
    bench::figure("playback_interval_p99_rate1", p1.intervalP99Us, "us");
    bench::figure("playback_p99_rate2", p2.p99Us, "us");
    bench::figure("playback_drift_rate2", p2.driftMs, "ms");
    bench::figure("xdotool_p50_rate1", x1.p50Us, "us");
    bench::figure("xdotool_p99_rate1", x1.p99Us, "us");
    bench::figure("xdotool_drift_rate1", x1.driftMs, "ms");
    bench::figure("xdotool_p99_rate2", x2.p99Us, "us");
    bench::figure("xdotool_drift_rate2", x2.driftMs, "ms");
    bench::figure("fixedloop_p99_rate1", f1.p99Us, "us");
    bench::figure("fixedloop_drift_rate1", f1.driftMs, "ms");
    return 0;
}
