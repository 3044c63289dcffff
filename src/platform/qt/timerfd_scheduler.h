#pragma once

#include "platform/scheduler.h"
#include "platform/unique_fd.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

namespace platform {

// The real Scheduler: one Linux timerfd (CLOCK_MONOTONIC, absolute nanosecond deadlines) armed at
// the earliest deadline of a heap and watched by a QSocketNotifier on the thread's Qt loop. Qt's
// own timers wait in whole milliseconds, which is too coarse for millisecond click intervals.
// While nothing is due the timerfd is disarmed, so an idle scheduler costs no CPU.
class TimerfdScheduler : public Scheduler {
public:
    TimerfdScheduler();
    ~TimerfdScheduler() override;
    TimerfdScheduler(const TimerfdScheduler&) = delete;
    TimerfdScheduler& operator=(const TimerfdScheduler&) = delete;

    // False when the timerfd could not be made; nothing then ever fires.
    bool isValid() const { return fd_.valid(); }

    double now() const override;
    Id after(double seconds, std::function<void()> fn) override;
    Id at(double when, std::function<void()> fn) override;
    Id every(double interval, bool firstNow, std::function<void()> fn) override;
    void invalidate(Id id) override;
    bool isScheduled(Id id) const override;

    // Drops everything scheduled, destroying the callbacks now (at shut-down, while what they
    // hold can still clean up through the other services).
    void cancelAll();

    // How far behind its grid a repeating timer may fall before missed grid points are skipped.
    static constexpr std::int64_t kSkipLatenessNs = 50'000'000;

private:
    struct Entry {
        std::int64_t due = 0;
        std::uint64_t seq = 0;
        std::shared_ptr<std::function<void()>> fn;
        bool repeating = false;
        std::int64_t interval = 0;
        std::int64_t base = 0;
        std::int64_t k = 0;
    };
    struct HeapItem {
        std::int64_t due;
        std::uint64_t seq;
        Id id;
        // std::priority_queue is a max-heap: "less" means "later".
        bool operator<(const HeapItem& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };

    static std::int64_t monotonicNs();
    Id add(Entry e);
    void push(Id id, Entry& e);
    bool isLive(const HeapItem& item) const;
    void onReadable();
    void rearm();
    void compactIfNeeded();

    UniqueFd fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unordered_map<Id, Entry> entries_;
    std::priority_queue<HeapItem> heap_;
    std::deque<HeapItem> ready_; // due at the current wake, not yet fired
    Id nextId_ = 1;
    std::uint64_t nextSeq_ = 0;
    std::int64_t armedAt_ = 0; // 0: disarmed
};

} // namespace platform
