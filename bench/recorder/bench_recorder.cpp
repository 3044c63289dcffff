// The recorder under a burst of real input: a second X client posts 20,000 XTest events (moves
// and key pairs) as fast as the server takes them while the recorder records through the real
// XInput2 monitor into its shown table. An independent XInput2 listener counts the keys the
// server delivered. Then the memory that 100,000 recorded rows take, table included.
#include "app/storyboard/scenes.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/real_event_monitors.h"
#include "platform/qt/timerfd_scheduler.h"
#include "platform/services.h"
#include "recorder/recorder_view_controller.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBurst = 20000;
constexpr int kRows = 100000;
constexpr int kAKeycode = 38; // X keycode of A; virtual key 0

// Event n of the burst: two moves (there and back), then A down and A up.
std::uint32_t burstType(int n) {
    static constexpr std::uint32_t types[] = {5, 5, 10, 11};
    return types[n % 4];
}

std::unique_ptr<recorder::RecorderViewController> shownRecorder(std::unique_ptr<QWidget>& view) {
    auto rec = std::make_unique<recorder::RecorderViewController>();
    rec->viewLoader = [](platform::ViewController& vc) {
        return app::scenes::loadRecorderView(static_cast<recorder::RecorderViewController&>(vc));
    };
    view.reset(rec->view());
    view->resize(640, 520);
    view->show();
    return rec;
}

// Bytes the heap hands out; under a sanitizer (its own allocator, no mallinfo) the resident
// size instead, a rougher figure.
std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    if (m.uordblks + m.hblkhd > 0)
        return m.uordblks + m.hblkhd;
    std::size_t pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%zu %zu", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

struct BurstResult {
    int sent = 0;
    std::size_t recorded = 0;
    bool inOrder = false;
    double lastRowMs = -1; // from the last event taken by the server to the table showing it
    double loopP99Ms = 0;
    double loopMaxMs = 0;
    std::size_t loopSamples = 0;
    std::size_t witnessedKeys = 0;
    double cpuShare = 0; // the main thread's CPU time over the wall time, while it lasted
};

// `count` events from a second client: with `keys`, moves and key pairs as fast as the server
// takes them; without, moves alone, one every `interval` seconds (a mouse at 1 / interval Hz).
BurstResult runBurst(const std::string& display, int count, bool keys, double interval) {
    BurstResult r;
    bench::XiListener witness(display);
    std::unique_ptr<QWidget> view;
    auto rec = shownRecorder(view);
    QCoreApplication::processEvents();
    rec->startRecording();
    QCoreApplication::processEvents();

    // The loop's latency: a 1 ms timer, and how late each tick comes.
    std::vector<double> late;
    late.reserve(200000);
    double lastTick = bench::monotonicSeconds();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = bench::monotonicSeconds();
        late.push_back(std::max(0.0, (now - lastTick) * 1e3 - 1.0));
        lastTick = now;
    });

    double lastRowAt = 0;
    QObject::connect(rec->tableView->model(), &QAbstractItemModel::rowsInserted, [&] {
        if (lastRowAt == 0 && rec->tableView->model()->rowCount() >= count)
            lastRowAt = bench::monotonicSeconds();
    });

    std::atomic<bool> sent{false};
    std::atomic<double> sentAt{0};
    std::thread sender([&] {
        Display* d = XOpenDisplay(display.c_str());
        if (!d) {
            sent = true;
            return;
        }
        bench::Deadlines deadlines;
        const long step = static_cast<long>(interval * 1e9);
        for (int i = 0; i < count; ++i) {
            if (interval > 0)
                deadlines.waitNext(step);
            switch (keys ? i % 4 : i % 2) {
            case 0:
                XTestFakeRelativeMotionEvent(d, 1, 0, 0);
                break;
            case 1:
                XTestFakeRelativeMotionEvent(d, -1, 0, 0);
                break;
            case 2:
                XTestFakeKeyEvent(d, kAKeycode, True, 0);
                break;
            default:
                XTestFakeKeyEvent(d, kAKeycode, False, 0);
                break;
            }
            ++r.sent;
            if (interval > 0 || i % 64 == 63)
                XFlush(d);
            if (i % 1024 == 1023) // as fast as the server takes them, no faster
                XSync(d, False);
        }
        XSync(d, False);
        sentAt = bench::monotonicSeconds();
        sent = true;
        XCloseDisplay(d);
    });

    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!sent)
            return;
        if (lastRowAt != 0 || bench::monotonicSeconds() - sentAt > 5.0)
            loop.quit();
    });
    check.start(10);
    probe.start();
    lastTick = bench::monotonicSeconds();
    const double cpu0 = bench::threadCpuSeconds(), wall0 = bench::monotonicSeconds();
    loop.exec();
    r.cpuShare = (bench::threadCpuSeconds() - cpu0) / (bench::monotonicSeconds() - wall0);
    probe.stop();
    sender.join();
    rec->startRecording(); // stop

    r.recorded = rec->dataArray.size();
    r.inOrder = r.recorded == static_cast<std::size_t>(count);
    for (std::size_t i = 0; r.inOrder && i < r.recorded; ++i) {
        const auto& it = rec->dataArray[i];
        const std::uint32_t want = keys ? burstType(static_cast<int>(i)) : 5;
        r.inOrder = it.actionType == want && (want == 5 || it.key == 0);
    }
    if (lastRowAt != 0)
        r.lastRowMs = std::max(0.0, (lastRowAt - sentAt) * 1e3);
    r.loopP99Ms = bench::percentile(late, 99);
    r.loopMaxMs = bench::percentile(late, 100);
    r.loopSamples = late.size();
    r.witnessedKeys = witness.count();
    return r;
}

struct RowsResult {
    double mbPer100k = 0;
    double usPerEvent = 0; // recording one event, the table's take-in and its painting shared out
};

// 100,000 events straight into the recorder (no X server in between), a pass of the loop after
// every 1,000, as a fast burst gives.
RowsResult hundredThousandRows() {
    std::unique_ptr<QWidget> view;
    auto rec = shownRecorder(view);
    QCoreApplication::processEvents();
    malloc_trim(0);
    const std::size_t before = heapInUse();
    const double t0 = bench::monotonicSeconds();
    for (int i = 0; i < kRows; ++i) {
        rec->recordEvent({burstType(i), static_cast<std::uint16_t>(i % 4 < 2 ? 0 : i % 50)});
        if (i % 1000 == 999)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const double t1 = bench::monotonicSeconds();
    const std::size_t after = heapInUse();
    const double bytes = after > before ? static_cast<double>(after - before) : 0;
    return {bytes / 1e6 * (100000.0 / kRows), (t1 - t0) * 1e6 / kRows};
}

} // namespace

int main(int argc, char** argv) {
    const auto server = bench::startServer(1280, 800);
    if (!server)
        return 0;
    const testsupport::XvfbServer& x = *server;
    QApplication app(argc, argv);

    platform::TimerfdScheduler scheduler;
    platform::QtScreens screens;
    platform::RealEventMonitors monitors(x.display());
    platform::NotificationCenter notifications;
    bench::QuietConsole console;
    platform::Services s;
    s.scheduler = &scheduler;
    s.screens = &screens;
    s.monitors = &monitors;
    s.notifications = &notifications;
    s.console = &console;
    platform::ScopedServices guard(s);

    const BurstResult b = runBurst(x.display(), kBurst, true, 0);
    const BurstResult m = runBurst(x.display(), 3000, false, 0.001);
    const RowsResult rows = hundredThousandRows();

    std::printf("# burst: %d sent, %zu recorded (%s), witness saw %zu of %d key events, last row "
                "%.1f ms after the last event, loop lateness p99 %.2f ms max %.2f ms (%zu ticks)\n",
                b.sent, b.recorded, b.inOrder ? "all, in order" : "NOT all in order",
                b.witnessedKeys, kBurst / 2, b.lastRowMs, b.loopP99Ms, b.loopMaxMs, b.loopSamples);
    std::printf("# 1 kHz mouse for 3 s: %d sent, %zu recorded (%s), loop lateness p99 %.2f ms max "
                "%.2f ms, main thread busy %.0f%%\n",
                m.sent, m.recorded, m.inOrder ? "all, in order" : "NOT all in order", m.loopP99Ms,
                m.loopMaxMs, m.cpuShare * 100);
    bench::figure("recorder_burst_sent", b.sent, "events");
    bench::figure("recorder_burst_recorded", static_cast<double>(b.recorded), "events");
    bench::figure("recorder_burst_in_order", b.inOrder ? 1 : 0, "bool");
    bench::figure("recorder_last_row_ms", b.lastRowMs, "ms");
    bench::figure("recorder_loop_p99", b.loopP99Ms, "ms");
    bench::figure("recorder_mb_per_100k", rows.mbPer100k, "MB");
    bench::figure("recorder_record_us", rows.usPerEvent, "us/event");
    bench::figure("recorder_1khz_recorded", static_cast<double>(m.recorded), "events");
    bench::figure("recorder_1khz_loop_p99", m.loopP99Ms, "ms");
    bench::figure("recorder_1khz_cpu", m.cpuShare * 100, "%");
    return 0;
}
