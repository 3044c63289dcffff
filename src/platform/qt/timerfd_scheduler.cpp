#include "platform/qt/timerfd_scheduler.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// Far enough that nothing overflows when a grid step is added to it.
constexpr std::int64_t kFarFutureNs = std::numeric_limits<std::int64_t>::max() / 4;

std::int64_t secondsToNs(double seconds) {
    if (std::isnan(seconds) || seconds <= 0)
        return 0;
    const double ns = seconds * static_cast<double>(kNsPerSecond);
    return ns >= static_cast<double>(kFarFutureNs) ? kFarFutureNs : static_cast<std::int64_t>(ns);
}

} // namespace

TimerfdScheduler::TimerfdScheduler() {
    fd_.reset(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!fd_.valid())
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_.get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { onReadable(); });
}

TimerfdScheduler::~TimerfdScheduler() {
    notifier_.reset(); // before the descriptor it watches closes
}

void TimerfdScheduler::cancelAll() {
    auto dropped = std::move(entries_);
    entries_.clear();
    heap_ = {};
    ready_.clear();
    rearm();
    dropped.clear();
}

std::int64_t TimerfdScheduler::monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

double TimerfdScheduler::now() const {
    return static_cast<double>(monotonicNs()) / static_cast<double>(kNsPerSecond);
}

Scheduler::Id TimerfdScheduler::after(double seconds, std::function<void()> fn) {
    Entry e;
    e.due = monotonicNs() + secondsToNs(seconds);
    e.fn = std::make_shared<std::function<void()>>(std::move(fn));
    return add(std::move(e));
}

Scheduler::Id TimerfdScheduler::at(double when, std::function<void()> fn) {
    Entry e;
    e.due = std::max(secondsToNs(when), std::int64_t{1});
    e.fn = std::make_shared<std::function<void()>>(std::move(fn));
    return add(std::move(e));
}

Scheduler::Id TimerfdScheduler::every(double interval, bool firstNow, std::function<void()> fn) {
    Entry e;
    e.repeating = true;
    e.interval = std::max(secondsToNs(interval), std::int64_t{1});
    e.base = monotonicNs();
    e.k = firstNow ? 0 : 1;
    e.due = e.base + e.k * e.interval;
    e.fn = std::make_shared<std::function<void()>>(std::move(fn));
    return add(std::move(e));
}

Scheduler::Id TimerfdScheduler::add(Entry e) {
    const Id id = nextId_++;
    Entry& stored = entries_.emplace(id, std::move(e)).first->second;
    push(id, stored);
    rearm();
    return id;
}

void TimerfdScheduler::push(Id id, Entry& e) {
    e.seq = nextSeq_++;
    heap_.push({e.due, e.seq, id});
}

void TimerfdScheduler::invalidate(Id id) {
    // The heap item stays behind and is dropped when it reaches the top; re-arming drops it at
    // once when it is the earliest, so an idle scheduler leaves the timerfd disarmed.
    if (entries_.erase(id) == 0)
        return;
    compactIfNeeded();
    rearm();
}

bool TimerfdScheduler::isScheduled(Id id) const {
    return entries_.count(id) != 0;
}

bool TimerfdScheduler::isLive(const HeapItem& item) const {
    const auto it = entries_.find(item.id);
    return it != entries_.end() && it->second.seq == item.seq;
}

void TimerfdScheduler::onReadable() {
    // Read before anything re-arms the fd: an expired, unread timerfd stays readable, and a read
    // after re-arming fails with EAGAIN.
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t r = read(fd_.get(), &expirations, sizeof expirations);
    armedAt_ = 0;

    // Take what is due at this wake; what the callbacks schedule for now or earlier waits for the
    // next pass of the loop, so a timer that keeps rescheduling itself cannot starve the loop.
    // The queue is a member so that a nested loop run by a callback (a modal dialog) carries on
    // with the rest of this wake instead of holding it until the dialog closes.
    const std::int64_t now = monotonicNs();
    while (!heap_.empty() && heap_.top().due <= now) {
        if (isLive(heap_.top()))
            ready_.push_back(heap_.top());
        heap_.pop();
    }

    while (!ready_.empty()) {
        const HeapItem item = ready_.front();
        ready_.pop_front();
        // An earlier callback may have invalidated this one.
        const auto it = entries_.find(item.id);
        if (it == entries_.end() || it->second.seq != item.seq)
            continue;
        std::shared_ptr<std::function<void()>> fn = it->second.fn;
        if (it->second.repeating) {
            Entry& e = it->second;
            ++e.k;
            e.due = e.base + e.k * e.interval;
            if (now - e.due > kSkipLatenessNs) {
                // Skip the grid points missed by more than the bound rather than fire a burst.
                const std::int64_t firstKept = now - kSkipLatenessNs;
                e.k = (firstKept - e.base + e.interval - 1) / e.interval;
                e.due = e.base + e.k * e.interval;
            }
            push(item.id, e);
        } else {
            entries_.erase(it);
        }
        if (*fn)
            (*fn)();
    }
    rearm();
}

void TimerfdScheduler::rearm() {
    while (!heap_.empty() && !isLive(heap_.top()))
        heap_.pop();
    if (!fd_.valid())
        return;
    const std::int64_t due = heap_.empty() ? 0 : std::max(heap_.top().due, std::int64_t{1});
    if (due == armedAt_)
        return;
    // A deadline already past fires at once, on the loop's next pass. {0, 0} would disarm, hence
    // the 1 ns floor above.
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(due / kNsPerSecond);
    spec.it_value.tv_nsec = static_cast<long>(due % kNsPerSecond);
    timerfd_settime(fd_.get(), TFD_TIMER_ABSTIME, &spec, nullptr);
    armedAt_ = due;
}

void TimerfdScheduler::compactIfNeeded() {
    if (heap_.size() < 64 || heap_.size() < 2 * entries_.size())
        return;
    std::priority_queue<HeapItem> live;
    while (!heap_.empty()) {
        if (isLive(heap_.top()))
            live.push(heap_.top());
        heap_.pop();
    }
    heap_ = std::move(live);
    rearm();
}

} // namespace platform
