#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>
#include <atomic>
#include <mutex>

namespace bench {

// Prints one figure line: "figure NAME VALUE UNIT".
void figure(const std::string& name, double value, const std::string& unit);

double monotonicSeconds();

// Percentile (0..100) of a copy of `v`; 0 for an empty list.
double percentile(std::vector<double> v, double p);

struct Arrival {
    int type;        // XI_RawButtonPress etc.
    int detail;      // button or X keycode
    double time;     // monotonic seconds at receipt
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
    void* dpy_ = nullptr;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mu_;
    std::vector<Arrival> arrivals_;
};

struct IntervalStats {
    double rate = 0;       // events per second over the run
    double p50ErrUs = 0;   // |interval - expected|
    double p99ErrUs = 0;
    double maxErrUs = 0;
    double driftMsPer1000 = 0; // (actual span - expected span) per 1,000 intervals
};

// Stats of the presses of X button `button` among the arrivals, against `expected` seconds.
IntervalStats pressStats(const std::vector<Arrival>& arrivals, int button, double expected);

} // namespace bench
