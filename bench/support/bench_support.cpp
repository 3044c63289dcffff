#include "bench_support.h"

#include "support/x_clients.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <utility>

namespace bench {

void figure(const std::string& name, double value, const std::string& unit) {
    std::printf("figure %s %.6g %s\n", name.c_str(), value, unit.c_str());
    std::fflush(stdout);
}

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double threadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

std::unique_ptr<testsupport::XvfbServer> startServer(int width, int height) {
    auto x = std::make_unique<testsupport::XvfbServer>(width, height);
    if (!x->ok()) {
        std::fprintf(stderr, "no Xvfb\n");
        return nullptr;
    }
    x->exportEnvironment();
    return x;
}

Deadlines::Deadlines() {
    clock_gettime(CLOCK_MONOTONIC, &next_);
}

void Deadlines::waitNext(long ns) {
    next_.tv_nsec += ns;
    while (next_.tv_nsec >= 1'000'000'000) {
        next_.tv_nsec -= 1'000'000'000;
        ++next_.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next_, nullptr);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double idx = p / 100.0 * static_cast<double>(v.size() - 1);
    return v[static_cast<size_t>(std::lround(idx))];
}

XiListener::XiListener(const std::string& display)
    : dpy_(testsupport::openRawEventConnection(
          display, {XI_RawButtonPress, XI_RawButtonRelease, XI_RawKeyPress, XI_RawKeyRelease})) {
    if (!dpy_)
        return;
    ok_ = true;
    thread_ = std::thread([this] { run(); });
}

XiListener::~XiListener() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void XiListener::run() {
    Display* d = dpy_.get();
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    while (!stop_) {
        if (!XPending(d)) {
            poll(&p, 1, 50);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        const double t = monotonicSeconds();
        if (e.xcookie.type == GenericEvent && XGetEventData(d, &e.xcookie)) {
            auto* raw = static_cast<XIRawEvent*>(e.xcookie.data);
            std::lock_guard lock(mu_);
            arrivals_.push_back({e.xcookie.evtype, raw->detail, t});
            XFreeEventData(d, &e.xcookie);
        }
    }
}

std::vector<Arrival> XiListener::take() {
    std::lock_guard lock(mu_);
    return std::exchange(arrivals_, {});
}

std::size_t XiListener::count() const {
    std::lock_guard lock(mu_);
    return arrivals_.size();
}

IntervalStats pressStats(const std::vector<Arrival>& arrivals, int button, double expected) {
    std::vector<double> t;
    for (const auto& a : arrivals)
        if (a.type == XI_RawButtonPress && a.detail == button)
            t.push_back(a.time);
    IntervalStats s;
    s.count = t.size();
    if (t.size() < 2)
        return s;
    std::vector<double> err, gap;
    for (size_t i = 1; i < t.size(); ++i) {
        err.push_back(std::fabs((t[i] - t[i - 1]) - expected) * 1e6);
        gap.push_back((t[i] - t[i - 1]) * 1e3);
    }
    s.p99GapMs = percentile(gap, 99);
    s.maxGapMs = percentile(gap, 100);
    const double span = t.back() - t.front();
    const double n = static_cast<double>(t.size() - 1);
    s.rate = n / span;
    s.p50ErrUs = percentile(err, 50);
    s.p99ErrUs = percentile(err, 99);
    s.maxErrUs = percentile(err, 100);
    s.driftMsPer1000 = (span - n * expected) * 1e3 / n * 1000.0;
    return s;
}

namespace {
void sleep200ms() {
    timespec ts{0, 200'000'000};
    nanosleep(&ts, nullptr);
}
} // namespace

void settle(XiListener& l) {
    sleep200ms();
    l.take();
}

std::vector<Arrival> collect(XiListener& l) {
    sleep200ms();
    return l.take();
}

IntervalStats runXdotoolClicks(XiListener& l, int n, int delayMs) {
    settle(l);
    std::string cmd = "xdotool click --repeat ";
    cmd.append(std::to_string(n)).append(" --delay ").append(std::to_string(delayMs)).append(" 1");
    if (std::system(cmd.c_str()) != 0)
        return {};
    return pressStats(collect(l), 1, delayMs / 1000.0);
}

void printStats(const char* who, const char* tag, const IntervalStats& s) {
    std::printf("# %-9s %-5s rate %.1f/s p50 %.0f us p99 %.0f us max %.0f us drift %.2f ms/1000\n",
                who, tag, s.rate, s.p50ErrUs, s.p99ErrUs, s.maxErrUs, s.driftMsPer1000);
}

} // namespace bench
