// The auto-click panel on private Xvfb servers, measured by an independent XInput2 listener:
// - click sets in child processes, interleaved, Qt offscreen and Qt on xcb (the path users run:
//   the panel shown, its hot-key monitor installed, the clicks landing on another client's
//   window), each beside `xdotool click --repeat --delay` on the same server: rate, gaps, the
//   main thread's CPU and Xlib round trips per click at 1 ms; the 10 ms run and the CPU of a
//   waiting 1 s run (offscreen); and the app idle under 5,000 XTest motions/s from another
//   client (app and X server CPU, a 10 ms timer's lateness). Medians over the sets;
// - the point picker on 1920x1080 and 3840x2160 screens (xcb Qt, one child process per screen):
//   time from choosing picked-point mode to the picker's window mapped (MapNotify seen by
//   another X connection) and to its first frame on screen, and the memory it adds while open.
#include "support/bench_support.h"

#include "app/storyboard/main_storyboard.h"
#include "app/storyboard/scenes.h"
#include "autoclick/auto_click_view_controller.h"
#include "platform/qt/qt_screen_capture.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/real_event_monitors.h"
#include "platform/qt/screen_mapping.h"
#include "platform/qt/timerfd_scheduler.h"
#include "platform/services.h"
#include "platform/x11/xtest_input_synth.h"
#include "support/round_trips.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "support/x_clients.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::collect;
using bench::FixedScreens;
using bench::QuietConsole;
using bench::settle;

void runLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The panel as the app builds it, in a window of its own.
struct Panel {
    Panel() {
        controller = new autoclick::AutoClickViewController;
        controller->viewLoader = [](platform::ViewController& vc) {
            return app::scenes::loadAutoClickView(
                static_cast<autoclick::AutoClickViewController&>(vc));
        };
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(controller->view());
    }
    ~Panel() {
        delete controller;
        window.reset();
    }
    void setInterval(int ms) {
        controller->hoursButton->setCurrentIndex(0);
        controller->minsButton->setCurrentIndex(0);
        controller->secButton->setCurrentIndex(ms / 1000);
        controller->mSecButton->setCurrentIndex(ms % 1000);
    }
    autoclick::AutoClickViewController* controller = nullptr;
    std::unique_ptr<QWidget> window;
};

// A current-location run until stopped, `seconds` long.
bench::IntervalStats runPanel(bench::XiListener& l, Panel& panel, int intervalMs, int seconds) {
    settle(l);
    panel.setInterval(intervalMs);
    panel.controller->startAction();
    runLoop(seconds * 1000);
    panel.controller->stopAction();
    return bench::pressStats(collect(l), 1, intervalMs / 1000.0);
}

double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// CPU seconds another process has used (the X server), from /proc.
double otherCpuSeconds(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return 0;
    char buf[1024] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const char* p = std::strrchr(buf, ')');
    if (!p || n == 0)
        return 0;
    unsigned long utime = 0, stime = 0;
    // After the name: state, then fields 4..13, then utime (14) and stime (15).
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) !=
        2)
        return 0;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void result(const char* name, double value) {
    std::printf("result %s %.6g\n", name, value);
}

// Another client: `--flood SECONDS` posts 5,000 relative XTest motions a second on $DISPLAY.
int runFlood(double seconds) {
    const platform::x11::DisplayPtr owned(XOpenDisplay(nullptr));
    Display* d = owned.get();
    if (!d)
        return 1;
    bench::Deadlines deadlines;
    const double t0 = bench::monotonicSeconds();
    long n = 0;
    while (bench::monotonicSeconds() - t0 < seconds) {
        XTestFakeRelativeMotionEvent(d, n++ % 2 ? 1 : -1, 0, 0);
        XFlush(d);
        deadlines.waitNext(200'000);
    }
    XSync(d, False);
    return 0;
}

// A window of another client under the point the panel clicks, so the clicks land there.
class OtherClient : public testsupport::ClientWindow {
public:
    explicit OtherClient(const std::string& display)
        : ClientWindow(display, 700, 400, 580, 400, ButtonPressMask | ButtonReleaseMask, 0x404040) {
        if (!ok())
            return;
        XWarpPointer(this->display(), None, DefaultRootWindow(this->display()), 0, 0, 0, 0, kClickX,
                     kClickY);
        sync();
    }

    // X root coordinates (top-left origin) of the clicks.
    static constexpr int kClickX = 1000;
    static constexpr int kClickY = 600;
};

// One interleaved set on a private Xvfb with Qt on `qpa` (offscreen or xcb): xdotool at 1 ms,
// then the panel (shown, its hot-key monitor installed) clicking another client's window at
// 1 ms, then the panel idle under a motion flood from another client. `full` adds the 10 ms run
// and the idle cost of a waiting 1 s run. Prints "result NAME VALUE" lines for the parent.
int runClickSet(int argc, char** argv, const std::string& qpa, bool full) {
    const auto server = bench::startServer(1280, 800);
    if (!server)
        return 1;
    const testsupport::XvfbServer& x = *server;
    setenv("QT_QPA_PLATFORM", qpa.c_str(), 1);
    QApplication application(argc, argv);
    bench::XiListener listener(x.display());
    OtherClient other(x.display());
    if (!listener.ok() || !other.ok()) {
        std::fprintf(stderr, "no XInput2 listener\n");
        return 1;
    }

    platform::TimerfdScheduler scheduler;
    platform::x11::XTestInputSynth input(x.display(), &platform::logicalToRootPixels);
    QuietConsole console;
    // Bottom-left origin: the clicks' point on the 800-high screen.
    FixedScreens screens({OtherClient::kClickX, 800.0 - OtherClient::kClickY});
    platform::NotificationCenter notifications;
    platform::Application app;
    platform::RealEventMonitors monitors(x.display());
    platform::Services s;
    s.scheduler = &scheduler;
    s.input = &input;
    s.console = &console;
    s.screens = &screens;
    s.notifications = &notifications;
    s.app = &app;
    s.monitors = &monitors;
    platform::ScopedServices guard(s);

    const auto xd1 = bench::runXdotoolClicks(listener, 2000, 1);
    bench::IntervalStats xd10;
    if (full)
        xd10 = bench::runXdotoolClicks(listener, 1000, 10);

    Panel panel;
    panel.window->move(10, 10);
    panel.window->show();
    runLoop(300);
    panel.controller->btnUtilStop->setChecked(true);
    panel.controller->repeatUntilStopped();
    panel.controller->btnCurrent->setChecked(true);
    panel.controller->cursorCurrentLocation();

    // The 1 ms run, with what it costs the main thread and the server questions it asks.
    settle(listener);
    panel.setInterval(1);
    const std::uint64_t trips0 = testsupport::roundTrips();
    const double cpu0 = bench::threadCpuSeconds();
    panel.controller->startAction();
    runLoop(5000);
    panel.controller->stopAction();
    const double cpu = bench::threadCpuSeconds() - cpu0;
    const std::uint64_t trips = testsupport::roundTrips() - trips0;
    const auto a1 = bench::pressStats(collect(listener), 1, 0.001);
    const double clicks = std::max<double>(1, static_cast<double>(a1.count));

    bench::IntervalStats a10;
    double idleCpu = 0;
    if (full) {
        a10 = runPanel(listener, panel, 10, 10);
        // A 1 s run: what the main thread spends while it waits between clicks.
        panel.setInterval(1000);
        panel.controller->startAction();
        runLoop(200);
        const double wall0 = bench::monotonicSeconds();
        const double c0 = bench::threadCpuSeconds();
        runLoop(5000);
        idleCpu = (bench::threadCpuSeconds() - c0) / (bench::monotonicSeconds() - wall0) * 100;
        panel.controller->stopAction();
    }

    // Idle under another client's motion flood: the whole process, the X server, and how late
    // a 10 ms timer on the main thread fires.
    runLoop(200);
    const std::string exe = "/proc/" + std::to_string(getpid()) + "/exe";
    char arg0[] = "bench_autoclick", arg1[] = "--flood", arg2[] = "5";
    char* floodArgv[] = {arg0, arg1, arg2, nullptr};
    pid_t flood = -1;
    double floodCpu = 0, serverCpu = 0, lateMaxMs = 0;
    if (posix_spawn(&flood, exe.c_str(), nullptr, nullptr, floodArgv, environ) == 0) {
        runLoop(300);
        const double wall0 = bench::monotonicSeconds();
        const double p0 = processCpuSeconds();
        const double x0 = otherCpuSeconds(x.pid());
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        double last = bench::monotonicSeconds();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double now = bench::monotonicSeconds();
            lateMaxMs = std::max(lateMaxMs, (now - last) * 1e3 - 10);
            last = now;
        });
        tick.start(10);
        runLoop(4000);
        tick.stop();
        const double wall = bench::monotonicSeconds() - wall0;
        floodCpu = (processCpuSeconds() - p0) / wall * 100;
        serverCpu = (otherCpuSeconds(x.pid()) - x0) / wall * 100;
        int status = 0;
        waitpid(flood, &status, 0);
    }

    result("xdotool_rate_1ms", xd1.rate);
    result("rate_1ms", a1.rate);
    result("p99err_1ms", a1.p99ErrUs);
    result("drift_1ms", a1.driftMsPer1000);
    result("p99gap_1ms", a1.p99GapMs);
    result("maxgap_1ms", a1.maxGapMs);
    result("trips_per_click", static_cast<double>(trips) / clicks);
    result("cpu_us_per_click", cpu / clicks * 1e6);
    result("flood_cpu", floodCpu);
    result("flood_server_cpu", serverCpu);
    result("flood_timer_late_max", lateMaxMs);
    if (full) {
        result("xdotool_drift_10ms", xd10.driftMsPer1000);
        result("drift_10ms", a10.driftMsPer1000);
        result("idle_cpu", idleCpu);
    }
    bench::printStats("xdotool", ("1ms " + qpa).c_str(), xd1);
    bench::printStats("autoclick", ("1ms " + qpa).c_str(), a1);
    std::printf("# %s: p99 gap %.2f ms, max gap %.2f ms, %.2f round trips and %.0f us of main "
                "thread per click; flood: app %.1f %%, X server %.1f %%, timer late by up to "
                "%.1f ms\n",
                qpa.c_str(), a1.p99GapMs, a1.maxGapMs, static_cast<double>(trips) / clicks,
                cpu / clicks * 1e6, floodCpu, serverCpu, lateMaxMs);
    std::fflush(stdout);
    return 0;
}

using Results = std::map<std::string, std::vector<double>>;

// Runs one set in a child process (one Qt application talks to one X server) and gathers its
// results; everything else it prints is passed on.
void runSetInChild(const std::string& qpa, bool full, Results& into) {
    const std::string cmd =
        "'/proc/" + std::to_string(getpid()) + "/exe' --clicks " + qpa + (full ? " full" : "");
    std::fflush(stdout);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        char name[128];
        double v = 0;
        if (std::sscanf(line, "result %127s %lf", name, &v) == 2)
            into[name].push_back(v);
        else
            std::fputs(line, stdout);
    }
    if (pclose(p) != 0)
        std::fprintf(stderr, "click set on %s failed\n", qpa.c_str());
}

double median(const Results& r, const std::string& name) {
    const auto it = r.find(name);
    return it == r.end() ? 0 : bench::percentile(it->second, 50);
}

void target(const char* name, double value, const char* rule, bool met) {
    std::printf("# target %s %s: %.4g, %s\n", name, rule, value, met ? "met" : "NOT met");
}

int runClicks() {
    // Interleaved sets, so load from the machine's other work falls on both alike.
    constexpr int kRounds = 3;
    Results off, xcb;
    for (int round = 0; round < kRounds; ++round) {
        runSetInChild("offscreen", round == 0, off);
        runSetInChild("xcb", false, xcb);
    }
    std::vector<double> ratio;
    const auto& xr = xcb["rate_1ms"];
    const auto& xd = xcb["xdotool_rate_1ms"];
    for (size_t i = 0; i < std::min(xr.size(), xd.size()); ++i)
        if (xd[i] > 0)
            ratio.push_back(xr[i] / xd[i]);
    const double xcbVsXdotool = bench::percentile(ratio, 50);
    const double gapRatio = median(xcb, "p99gap_1ms") / std::max(1e-9, median(off, "p99gap_1ms"));
    const double floodRatio = median(xcb, "flood_cpu") / std::max(1e-9, median(off, "flood_cpu"));
    std::printf("# medians of %d interleaved sets on each platform\n", kRounds);

    // Offscreen, as this benchmark has always reported it.
    bench::figure("autoclick_rate_1ms", median(off, "rate_1ms"), "clicks/s");
    bench::figure("autoclick_drift_1ms", median(off, "drift_1ms"), "ms/1000");
    bench::figure("autoclick_drift_10ms", median(off, "drift_10ms"), "ms/1000");
    bench::figure("autoclick_p99_1ms", median(off, "p99err_1ms"), "us");
    bench::figure("autoclick_idle_cpu", median(off, "idle_cpu"), "%");
    Results all = off;
    for (const double v : xcb["xdotool_rate_1ms"])
        all["xdotool_rate_1ms"].push_back(v);
    bench::figure("xdotool_rate_1ms", median(all, "xdotool_rate_1ms"), "clicks/s");
    bench::figure("xdotool_drift_10ms", median(off, "xdotool_drift_10ms"), "ms/1000");

    // The path users run: xcb, the panel shown, its hot-key monitor on.
    bench::figure("autoclick_xcb_rate_1ms", median(xcb, "rate_1ms"), "clicks/s");
    bench::figure("autoclick_xcb_vs_xdotool_1ms", xcbVsXdotool, "x");
    bench::figure("autoclick_xcb_p99_gap_1ms", median(xcb, "p99gap_1ms"), "ms");
    bench::figure("autoclick_offscreen_p99_gap_1ms", median(off, "p99gap_1ms"), "ms");
    bench::figure("autoclick_xcb_p99_gap_vs_offscreen", gapRatio, "x");
    bench::figure("autoclick_xcb_max_gap_1ms", median(xcb, "maxgap_1ms"), "ms");
    bench::figure("autoclick_xcb_round_trips_per_click", median(xcb, "trips_per_click"), "trips");
    bench::figure("autoclick_offscreen_round_trips_per_click", median(off, "trips_per_click"),
                  "trips");
    bench::figure("autoclick_xcb_cpu_per_click", median(xcb, "cpu_us_per_click"), "us");
    bench::figure("autoclick_offscreen_cpu_per_click", median(off, "cpu_us_per_click"), "us");
    bench::figure("autoclick_flood_cpu_xcb", median(xcb, "flood_cpu"), "%");
    bench::figure("autoclick_flood_cpu_offscreen", median(off, "flood_cpu"), "%");
    bench::figure("autoclick_flood_cpu_ratio", floodRatio, "x");
    bench::figure("autoclick_flood_xserver_cpu_xcb", median(xcb, "flood_server_cpu"), "%");
    bench::figure("autoclick_flood_xserver_cpu_offscreen", median(off, "flood_server_cpu"), "%");
    bench::figure("autoclick_flood_timer_late_max_xcb", median(xcb, "flood_timer_late_max"), "ms");

    target("autoclick_xcb_rate_1ms", median(xcb, "rate_1ms"), ">= 995",
           median(xcb, "rate_1ms") >= 995);
    target("autoclick_xcb_vs_xdotool_1ms", xcbVsXdotool, ">= 1.1", xcbVsXdotool >= 1.1);
    target("autoclick_xcb_p99_gap_vs_offscreen", gapRatio, "<= 1.5", gapRatio <= 1.5);
    target("autoclick_xcb_round_trips_per_click", median(xcb, "trips_per_click"), "<= 0.5",
           median(xcb, "trips_per_click") <= 0.5);
    target("autoclick_flood_cpu_ratio", floodRatio, "<= 1.2", floodRatio <= 1.2);
    return 0;
}

// ---- the point picker -----------------------------------------------------------------------

// Another X connection, in a thread of its own: when a top-level window maps, and when the pixel
// at (1, 1), where the picker's coordinate label sits, changes from its value at arm().
class MapWatcher {
public:
    explicit MapWatcher(const std::string& display) {
        owned_.reset(XOpenDisplay(display.c_str()));
        dpy_ = owned_.get();
        if (!dpy_)
            return;
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, False);
        thread_ = std::thread([this] { run(); });
    }
    ~MapWatcher() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool ok() const { return dpy_ != nullptr; }
    // Starts one measurement; the pixel's present value is the "before".
    void arm() {
        std::lock_guard lock(mu_);
        mapped_ = painted_ = 0;
        armed_ = true;
        wantBaseline_ = true;
    }
    bool done(double& mapped, double& painted) {
        std::lock_guard lock(mu_);
        mapped = mapped_;
        painted = painted_;
        return mapped_ > 0 && painted_ > 0;
    }
    void disarm() {
        std::lock_guard lock(mu_);
        armed_ = false;
    }

private:
    unsigned long pixel() {
        XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), 1, 1, 1, 1, AllPlanes, ZPixmap);
        if (!img)
            return 0;
        const unsigned long v = XGetPixel(img, 0, 0) & 0xffffff;
        XDestroyImage(img);
        return v;
    }
    void run() {
        while (!stop_) {
            while (XPending(dpy_) > 0) {
                XEvent e;
                XNextEvent(dpy_, &e);
                const double t = bench::monotonicSeconds();
                std::lock_guard lock(mu_);
                if (e.type == MapNotify && armed_ && mapped_ == 0)
                    mapped_ = t;
            }
            bool armed, baseline;
            {
                std::lock_guard lock(mu_);
                armed = armed_ && painted_ == 0;
                baseline = wantBaseline_;
                wantBaseline_ = false;
            }
            if (armed) {
                const unsigned long v = pixel();
                const double t = bench::monotonicSeconds();
                std::lock_guard lock(mu_);
                if (baseline)
                    before_ = v;
                else if (v != before_)
                    painted_ = t;
            }
            timespec ts{0, 500'000};
            nanosleep(&ts, nullptr);
        }
    }

    platform::x11::DisplayPtr owned_;
    Display* dpy_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mu_;
    bool armed_ = false;
    bool wantBaseline_ = false;
    unsigned long before_ = 0;
    double mapped_ = 0;
    double painted_ = 0;
};

double rssMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

QWidget* openPicker() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Choose Point" && w->isVisible())
            return w;
    return nullptr;
}

int runPicker(int argc, char** argv, int width, int height) {
    const auto server = bench::startServer(width, height);
    if (!server)
        return 0;
    const testsupport::XvfbServer& x = *server;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    MapWatcher watcher(x.display());
    if (!watcher.ok())
        return 0;

    platform::TimerfdScheduler scheduler;
    QuietConsole console;
    platform::QtScreens screens;
    platform::QtScreenCapture capture;
    platform::NotificationCenter notifications;
    platform::Application app;
    platform::RealEventMonitors monitors(x.display());
    app::MainStoryboard storyboard;
    app.setMainStoryboard(&storyboard);
    platform::Services s;
    s.scheduler = &scheduler;
    s.console = &console;
    s.screens = &screens;
    s.capture = &capture;
    s.notifications = &notifications;
    s.app = &app;
    s.monitors = &monitors;
    platform::ScopedServices guard(s);

    Panel panel;
    // Away from the top-left corner, where the picker's label will show.
    panel.window->move(width / 2, height / 3);
    panel.window->show();
    runLoop(500);

    std::vector<double> call, mapped, painted, rss;
    double screenshotMb = 0;
    for (int run = 0; run < 7; ++run) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runLoop(300);
        watcher.arm();
        runLoop(20); // the watcher reads the pixel as it was
        const double rss0 = rssMb();
        const double t0 = bench::monotonicSeconds();
        panel.controller->cursorPickLocation();
        const double t1 = bench::monotonicSeconds();
        double m = 0, p = 0;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (watcher.done(m, p) || bench::monotonicSeconds() - t0 > 2.5)
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        watcher.disarm();
        const double rss1 = rssMb();
        QWidget* picker = openPicker();
        if (picker) {
            if (auto* img = picker->findChild<QLabel*>("imgView")) {
                const QPixmap pm = img->pixmap();
                screenshotMb =
                    static_cast<double>(pm.width()) * pm.height() * pm.depth() / 8 / 1048576.0;
            }
            picker->close();
        }
        if (run == 0)
            continue; // first opening: one-time set-up of the form and its fonts
        call.push_back((t1 - t0) * 1e3);
        if (m > 0)
            mapped.push_back((m - t0) * 1e3);
        if (p > 0)
            painted.push_back((p - t0) * 1e3);
        rss.push_back(rss1 - rss0);
    }
    std::printf("# picker %dx%d: call %.1f ms, mapped %.1f ms (max %.1f), shown %.1f ms (max "
                "%.1f), %zu/%zu frames seen\n",
                width, height, bench::percentile(call, 50), bench::percentile(mapped, 50),
                bench::percentile(mapped, 100), bench::percentile(painted, 50),
                bench::percentile(painted, 100), painted.size(), call.size());
    const std::string tag = std::to_string(height) + "p";
    bench::figure("picker_mapped_" + tag, bench::percentile(mapped, 50), "ms");
    bench::figure("picker_shown_" + tag, bench::percentile(painted, 50), "ms");
    bench::figure("picker_screenshot_" + tag, screenshotMb, "MB");
    bench::figure("picker_rss_added_" + tag, bench::percentile(rss, 50), "MB");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--picker") == 0)
        return runPicker(1, argv, std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 3 && std::strcmp(argv[1], "--clicks") == 0)
        return runClickSet(1, argv, argv[2], argc >= 4 && std::strcmp(argv[3], "full") == 0);
    if (argc >= 3 && std::strcmp(argv[1], "--flood") == 0)
        return runFlood(std::atof(argv[2]));
    // Each picker screen in a process of its own: one Qt application talks to one X server.
    for (const char* size : {"1920 1080", "3840 2160"}) {
        const std::string cmd = "'/proc/" + std::to_string(getpid()) + "/exe' --picker " + size;
        std::fflush(stdout);
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "picker run %s failed\n", size);
    }
    return runClicks();
}
