// The auto-click panel on a private Xvfb, measured by an independent XInput2 listener:
// - the current-location run driven through the panel's real form (offscreen Qt, the real
//   timerfd scheduler, XTest, the hot-key monitor installed as in the app) at 1 ms and 10 ms,
//   beside `xdotool click --repeat --delay` in the same run, and its CPU while a 1 s run waits;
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
#include "platform/qt/timerfd_scheduler.h"
#include "platform/services.h"
#include "platform/x11/xtest_input_synth.h"
#include "support/xvfb.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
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

double threadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

int runClicks(int argc, char** argv) {
    testsupport::XvfbServer x(1280, 800);
    if (!x.ok()) {
        std::fprintf(stderr, "no Xvfb\n");
        return 0;
    }
    x.exportEnvironment();
    QApplication application(argc, argv);
    bench::XiListener listener(x.display());
    if (!listener.ok()) {
        std::fprintf(stderr, "no XInput2 listener\n");
        return 0;
    }

    platform::TimerfdScheduler scheduler;
    platform::XTestInputSynth input(x.display());
    QuietConsole console;
    FixedScreens screens;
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
    const auto xd10 = bench::runXdotoolClicks(listener, 1000, 10);

    Panel panel;
    panel.window->show();
    runLoop(200);
    panel.controller->btnUtilStop->setChecked(true);
    panel.controller->repeatUntilStopped();
    panel.controller->btnCurrent->setChecked(true);
    panel.controller->cursorCurrentLocation();
    const auto a1 = runPanel(listener, panel, 1, 5);
    const auto a10 = runPanel(listener, panel, 10, 10);

    // A 1 s run: what the main thread spends while it waits between clicks.
    panel.setInterval(1000);
    panel.controller->startAction();
    runLoop(200);
    const double wall0 = bench::monotonicSeconds();
    const double cpu0 = threadCpuSeconds();
    runLoop(5000);
    const double idleCpu = (threadCpuSeconds() - cpu0) / (bench::monotonicSeconds() - wall0) * 100;
    panel.controller->stopAction();

    bench::printStats("xdotool", "1ms", xd1);
    bench::printStats("xdotool", "10ms", xd10);
    bench::printStats("autoclick", "1ms", a1);
    bench::printStats("autoclick", "10ms", a10);

    bench::figure("autoclick_rate_1ms", a1.rate, "clicks/s");
    bench::figure("autoclick_drift_1ms", a1.driftMsPer1000, "ms/1000");
    bench::figure("autoclick_drift_10ms", a10.driftMsPer1000, "ms/1000");
    bench::figure("autoclick_p99_1ms", a1.p99ErrUs, "us");
    bench::figure("autoclick_idle_cpu", idleCpu, "%");
    bench::figure("xdotool_rate_1ms", xd1.rate, "clicks/s");
    bench::figure("xdotool_drift_10ms", xd10.driftMsPer1000, "ms/1000");
    return 0;
}

// ---- the point picker -----------------------------------------------------------------------

// Another X connection, in a thread of its own: when a top-level window maps, and when the pixel
// at (1, 1), where the picker's coordinate label sits, changes from its value at arm().
class MapWatcher {
public:
    explicit MapWatcher(const std::string& display) {
        dpy_ = XOpenDisplay(display.c_str());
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
        if (dpy_)
            XCloseDisplay(dpy_);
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
    testsupport::XvfbServer x(width, height);
    if (!x.ok()) {
        std::fprintf(stderr, "no Xvfb\n");
        return 0;
    }
    x.exportEnvironment();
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
    // Each picker screen in a process of its own: one Qt application talks to one X server.
    for (const char* size : {"1920 1080", "3840 2160"}) {
        const std::string cmd = "'/proc/" + std::to_string(getpid()) + "/exe' --picker " + size;
        std::fflush(stdout);
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "picker run %s failed\n", size);
    }
    return runClicks(argc, argv);
}
