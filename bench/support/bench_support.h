#pragma once

#include "platform/console.h"
#include "platform/screens.h"
#include "platform/x11/resources.h"
#include "support/xvfb.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace bench {

// Prints one figure line: "figure NAME VALUE UNIT".
void figure(const std::string& name, double value, const std::string& unit);

double monotonicSeconds();
// CPU seconds the calling thread has used.
double threadCpuSeconds();

// A private server of `width` x `height` for the run, DISPLAY and XAUTHORITY pointing at it;
// nullptr, with "no Xvfb" on standard error, when none starts.
std::unique_ptr<testsupport::XvfbServer> startServer(int width = 1280, int height = 800);

// Absolute deadlines on the monotonic clock from the moment it is made: a late wake-up does not
// push the later deadlines back.
class Deadlines {
public:
    Deadlines();
    // Sleeps until `ns` nanoseconds after the previous deadline.
    void waitNext(long ns);

private:
    timespec next_{};
};

// Percentile (0..100) of a copy of `v`; 0 for an empty list.
double percentile(std::vector<double> v, double p);

struct Arrival {
    int type;    // XI_RawButtonPress etc.
    int detail;  // button or X keycode
    double time; // monotonic seconds at receipt
};

// An independent observer: XInput2 raw events on a connection of its own, in a thread of its
// own, time-stamped as they arrive.
class XiListener {
public:
    explicit XiListener(const std::string& display);
    ~XiListener();
    bool ok() const { return ok_; }
    std::vector<Arrival> take();
    std::size_t count() const;

private:
    void run();
    platform::x11::DisplayPtr dpy_;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mu_;
    std::vector<Arrival> arrivals_;
};

struct IntervalStats {
    double rate = 0;     // events per second over the run
    double p50ErrUs = 0; // |interval - expected|
    double p99ErrUs = 0;
    double maxErrUs = 0;
    double driftMsPer1000 = 0; // (actual span - expected span) per 1,000 intervals
    double p99GapMs = 0;       // the intervals themselves
    double maxGapMs = 0;
    std::size_t count = 0; // presses seen
};

// Stats of the presses of X button `button` among the arrivals, against `expected` seconds.
IntervalStats pressStats(const std::vector<Arrival>& arrivals, int button, double expected);

// A console that drops every line (the player writes one per click).
class QuietConsole : public platform::Console {
public:
    void line(const std::string&) override {}
    void log(const std::string&) override {}
};

// One 1280x800 main screen with the pointer at `mouse`.
class FixedScreens : public platform::Screens {
public:
    explicit FixedScreens(platform::Point mouse = {640, 400}) : mouse_(mouse) {}
    std::optional<platform::Rect> mainFrame() const override {
        return platform::Rect{0, 0, 1280, 800};
    }
    std::optional<platform::Rect> mainVisibleFrame() const override { return mainFrame(); }
    platform::Point mouseLocation() const override { return mouse_; }

private:
    platform::Point mouse_;
};

// Before a run: let stray arrivals drain, then start clean.
void settle(XiListener& l);
// After a run: what arrived, once the last events are in.
std::vector<Arrival> collect(XiListener& l);

// `xdotool click --repeat n --delay delayMs 1`, measured by the listener.
IntervalStats runXdotoolClicks(XiListener& l, int n, int delayMs);

// "# who   tag   rate ... drift ..." for the reader of the output.
void printStats(const char* who, const char* tag, const IntervalStats& s);

} // namespace bench
