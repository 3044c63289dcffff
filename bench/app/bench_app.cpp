// The app as a user starts it, under a private Xvfb: time from spawn to the main window mapped
// (seen by an X connection of our own), then CPU, memory and wake-ups over 10 s of idling.
// Usage: bench_app [path to pointerforge]
#include "support/bench_support.h"
#include "support/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 3;
constexpr double kSettleSeconds = 1.0; // let the start-up's tail (first paint, update check) end
constexpr double kIdleSeconds = 10.0;
constexpr double kMapTimeoutSeconds = 20.0;
constexpr const char* kTitle = "Pointerforge";

void sleepSeconds(double s) {
    timespec ts{static_cast<time_t>(s),
                static_cast<long>((s - static_cast<double>(static_cast<time_t>(s))) * 1e9)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A "Name:   value" line of a /proc status file, as a number; -1 when missing.
long statusValue(const std::string& status, const std::string& name) {
    std::istringstream in(status);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
    }
    return -1;
}

// utime + stime of the whole process, in clock ticks; -1 when it is gone.
long cpuTicks(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto paren = stat.rfind(')');
    if (paren == std::string::npos)
        return -1;
    std::istringstream in(stat.substr(paren + 1));
    std::string field;
    long utime = 0, stime = 0;
    // After the command name: state is field 3, utime 14, stime 15.
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14)
            utime = std::strtol(field.c_str(), nullptr, 10);
        if (i == 15)
            stime = std::strtol(field.c_str(), nullptr, 10);
    }
    return utime + stime;
}

struct ThreadSample {
    std::string name;
    long switches = 0;   // voluntary + nonvoluntary
    long long runNs = 0; // time on a CPU
};

// Per thread, since /proc/PID/status counts the main thread's switches only.
std::map<int, ThreadSample> threads(pid_t pid) {
    std::map<int, ThreadSample> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d)
        return out;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        const std::string t = dir + "/" + e->d_name;
        const std::string status = readFile(t + "/status");
        const long v = statusValue(status, "voluntary_ctxt_switches");
        const long n = statusValue(status, "nonvoluntary_ctxt_switches");
        if (v < 0 || n < 0)
            continue;
        ThreadSample s;
        s.name = readFile(t + "/comm");
        if (!s.name.empty() && s.name.back() == '\n')
            s.name.pop_back();
        s.switches = v + n;
        s.runNs = std::strtoll(readFile(t + "/schedstat").c_str(), nullptr, 10);
        out[std::atoi(e->d_name)] = s;
    }
    closedir(d);
    return out;
}

int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

std::string windowName(Display* dpy, Window w) {
    static const Atom netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(dpy, w, netWmName, 0, 256, False, utf8, &type, &format, &n, &after,
                           &data) == Success &&
        data && type == utf8 && format == 8)
        name.assign(reinterpret_cast<char*>(data), n);
    if (data)
        XFree(data);
    if (name.empty()) {
        char* old = nullptr;
        if (XFetchName(dpy, w, &old) && old) {
            name = old;
            XFree(old);
        }
    }
    return name;
}

struct Run {
    bool ok = false;
    double windowMs = 0;
    double cpuPct = 0;      // from utime + stime (clock ticks)
    double cpuPctSched = 0; // from the threads' run time (nanoseconds)
    double rssMb = 0;
    double wakeupsPerSec = 0;
    std::string wakers; // threads that switched while idle
};

// Ends the app: SIGTERM, then SIGKILL if it is still there after 5 s.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 250; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        sleepSeconds(0.02);
    }
    std::printf("# the app ignored SIGTERM for 5 s; killed\n");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool exited(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid)
        return false;
    std::printf("# the app ended early (%s %d)\n", WIFEXITED(status) ? "status" : "signal",
                WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    return true;
}

void printLogTail(const std::string& log) {
    const std::string text = readFile(log);
    std::istringstream in(text.size() > 2000 ? text.substr(text.size() - 2000) : text);
    std::string line;
    while (std::getline(in, line))
        std::printf("#   app: %s\n", line.c_str());
}

Run runOnce(Display* dpy, const std::string& binary, const std::vector<std::string>& env,
            const std::string& log) {
    Run r;
    std::vector<char*> envp;
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    XSync(dpy, True); // nothing left over from an earlier run

    std::fflush(stdout);
    const double t0 = bench::monotonicSeconds();
    const pid_t pid = fork();
    if (pid < 0)
        return r;
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
        execve(binary.c_str(), argv, envp.data());
        _exit(127);
    }

    // Top-level windows are the root's children (no window manager): their MapNotify comes to
    // us through SubstructureNotify. The title may follow the map, so watch properties too.
    const Window root = DefaultRootWindow(dpy);
    double mappedAt = 0;
    std::vector<Window> watched;
    while (mappedAt == 0) {
        const double now = bench::monotonicSeconds();
        if (now - t0 > kMapTimeoutSeconds) {
            std::printf("# no window named %s mapped within %.0f s\n", kTitle, kMapTimeoutSeconds);
            stop(pid);
            printLogTail(log);
            return r;
        }
        if (!XPending(dpy)) {
            if (exited(pid)) {
                printLogTail(log);
                return r;
            }
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, 50);
            continue;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        Window w = None;
        if (ev.type == MapNotify && ev.xmap.event == root) {
            w = ev.xmap.window;
            if (std::find(watched.begin(), watched.end(), w) == watched.end()) {
                watched.push_back(w);
                XSelectInput(dpy, w, PropertyChangeMask);
            }
        } else if (ev.type == PropertyNotify && std::find(watched.begin(), watched.end(),
                                                          ev.xproperty.window) != watched.end()) {
            w = ev.xproperty.window;
        }
        if (w != None && windowName(dpy, w) == kTitle) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable)
                mappedAt = bench::monotonicSeconds();
        }
    }
    r.windowMs = (mappedAt - t0) * 1000.0;

    sleepSeconds(kSettleSeconds);
    const long ticks0 = cpuTicks(pid);
    const auto threads0 = threads(pid);
    const double i0 = bench::monotonicSeconds();
    sleepSeconds(kIdleSeconds);
    const long ticks1 = cpuTicks(pid);
    const auto threads1 = threads(pid);
    const double span = bench::monotonicSeconds() - i0;
    const long rssKb = statusValue(readFile("/proc/" + std::to_string(pid) + "/status"), "VmRSS");
    if (exited(pid) || ticks0 < 0 || ticks1 < 0 || rssKb < 0) {
        printLogTail(log);
        return r;
    }

    long switches = 0;
    long long runNs = 0;
    for (const auto& [tid, s1] : threads1) {
        const auto it = threads0.find(tid);
        const long ds = s1.switches - (it == threads0.end() ? 0 : it->second.switches);
        runNs += s1.runNs - (it == threads0.end() ? 0 : it->second.runNs);
        switches += ds;
        if (ds > 0)
            r.wakers += " " + s1.name + ":" + std::to_string(ds);
    }
    r.cpuPct = static_cast<double>(ticks1 - ticks0) / static_cast<double>(sysconf(_SC_CLK_TCK)) /
               span * 100.0;
    r.cpuPctSched = static_cast<double>(runNs) / 1e9 / span * 100.0;
    r.rssMb = static_cast<double>(rssKb) / 1024.0;
    r.wakeupsPerSec = static_cast<double>(switches) / span;
    r.ok = true;
    stop(pid);
    return r;
}

std::vector<std::string> childEnvironment(const std::string& dir) {
    const std::map<std::string, std::string> set = {
        {"QT_QPA_PLATFORM", "xcb"},
        {"XDG_DATA_HOME", dir + "/data"},
        {"XDG_RUNTIME_DIR", dir + "/runtime"},
        {"XDG_CONFIG_HOME", dir + "/config"},
        {"XDG_CACHE_HOME", dir + "/cache"},
        // A closed port: the update check fails at once and says nothing.
        {"POINTERFORGE_UPDATE_URL", "http://127.0.0.1:9/check_update.php/"},
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        if (!set.count(kv.substr(0, kv.find('='))))
            env.push_back(kv);
    }
    for (const auto& [k, v] : set)
        env.push_back(k + "=" + v);
    return env;
}

} // namespace

int main(int argc, char** argv) {
    const std::string binary = argc > 1 ? argv[1] : PF_APP_BINARY;
    if (access(binary.c_str(), X_OK) != 0) {
        std::printf("# no app binary at %s\n", binary.c_str());
        return 0;
    }
    testsupport::XvfbServer x(1280, 800);
    if (!x.ok()) {
        std::printf("# no Xvfb\n");
        return 0;
    }
    x.exportEnvironment();
    Display* dpy = XOpenDisplay(x.display().c_str());
    if (!dpy) {
        std::printf("# cannot connect to %s\n", x.display().c_str());
        return 0;
    }
    XSetErrorHandler(ignoreXErrors);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    char tmpl[] = "/tmp/pf-bench-app-XXXXXX"; // mkdtemp makes it 0700
    if (!mkdtemp(tmpl)) {
        std::printf("# no temporary folder\n");
        return 0;
    }
    const std::string dir = tmpl;
    for (const char* sub : {"/data", "/runtime", "/config", "/cache"})
        mkdir((dir + sub).c_str(), 0700);
    const auto env = childEnvironment(dir);

    // One data folder for every run: the first start creates the store, later ones open it, as
    // a user's starts do.
    std::vector<double> windowMs, cpu, cpuSched, rss, wakeups;
    for (int i = 0; i < kRuns; ++i) {
        const Run r = runOnce(dpy, binary, env, dir + "/app.log");
        if (!r.ok) {
            std::printf("# run %d failed\n", i + 1);
            continue;
        }
        std::printf("# run %d: window %.1f ms, idle cpu %.3f %% (run time %.4f %%), rss %.1f MB, "
                    "wake-ups %.1f/s:%s\n",
                    i + 1, r.windowMs, r.cpuPct, r.cpuPctSched, r.rssMb, r.wakeupsPerSec,
                    r.wakers.empty() ? " none" : r.wakers.c_str());
        windowMs.push_back(r.windowMs);
        cpu.push_back(r.cpuPct);
        cpuSched.push_back(r.cpuPctSched);
        rss.push_back(r.rssMb);
        wakeups.push_back(r.wakeupsPerSec);
    }
    XCloseDisplay(dpy);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    if (windowMs.empty())
        return 0;
    bench::figure("app_window_ms", bench::percentile(windowMs, 50), "ms");
    bench::figure("app_idle_cpu", bench::percentile(cpu, 50), "%");
    bench::figure("app_idle_cpu_runtime", bench::percentile(cpuSched, 50), "%");
    bench::figure("app_rss_mb", bench::percentile(rss, 50), "MB");
    bench::figure("app_idle_wakeups", bench::percentile(wakeups, 50), "/s");
    return 0;
}
