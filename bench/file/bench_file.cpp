// Saving and loading an action list of 100,000 rows with the app's codec: time and peak memory,
// beside Python's plistlib reading the same file in the same run.
//
// Peak memory is the growth of a forked child's peak RSS over that of a child that does nothing:
// both inherit the same rows, so the difference is what the save or the load itself needs.
// The memory children run before any timing so that no freed heap of ours hides their growth.
#include "support/bench_support.h"

#include "recorder/actionlist/action_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRows = 100'000;
constexpr int kRuns = 5;
constexpr const char* kPython = "/usr/bin/python3";

std::vector<actionlist::Row> makeRows() {
    // A recording's mix: mouse downs, ups and moves at screen points, and key downs and ups.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> px(0, 1440), py(0, 900), delay(0, 0.5);
    std::uniform_int_distribution<int> type(1, 12), key(0, 126);
    std::vector<actionlist::Row> rows(kRows);
    for (auto& r : rows) {
        r.actionType = static_cast<std::uint32_t>(type(rng));
        r.key = static_cast<std::uint16_t>(key(rng));
        r.x = px(rng);
        r.y = py(rng);
        r.delay = delay(rng);
    }
    return rows;
}

// Peak RSS in KB of a forked child running `work`; nullopt when the child failed.
std::optional<long> childPeakKb(const std::function<bool()>& work) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return ru.ru_maxrss;
}

// Median of the children's peaks minus the median of the baselines, in MB.
std::optional<double> peakGrowthMb(const std::function<bool()>& work) {
    std::vector<double> base, used;
    for (int i = 0; i < 3; ++i) {
        const auto b = childPeakKb([] { return true; });
        const auto u = childPeakKb(work);
        if (!b || !u)
            return std::nullopt;
        base.push_back(static_cast<double>(*b));
        used.push_back(static_cast<double>(*u));
    }
    return (bench::percentile(used, 50) - bench::percentile(base, 50)) / 1024.0;
}

struct Timing {
    double bestMs = 0;
    double medianMs = 0;
};

Timing timeRuns(const std::function<bool()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const double t0 = bench::monotonicSeconds();
        if (!work())
            return {};
        ms.push_back((bench::monotonicSeconds() - t0) * 1000.0);
    }
    return {*std::min_element(ms.begin(), ms.end()), bench::percentile(ms, 50)};
}

bool save(const std::string& path, const std::vector<actionlist::Row>& rows) {
    const auto err = actionlist::writeActionListFile(path, rows);
    if (err)
        std::fprintf(stderr, "save failed: %s\n", err->c_str());
    return !err;
}

bool load(const std::string& path) {
    const auto r = actionlist::readActionListFile(path);
    if (r.alert || r.rows.size() != static_cast<std::size_t>(kRows)) {
        std::fprintf(stderr, "load failed: %s %s (%zu rows)\n", r.alert.value_or("").c_str(),
                     r.detail.c_str(), r.rows.size());
        return false;
    }
    return true;
}

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// plistlib loading the file `kRuns` times in one interpreter; it prints "best median rows".
struct PlistlibResult {
    Timing timing;
    long rows = 0;
};

std::optional<PlistlibResult> plistlibLoad(const std::string& path) {
    if (access(kPython, X_OK) != 0)
        return std::nullopt;
    const std::string script = "import plistlib, statistics, sys, time\n"
                               "ms = []\n"
                               "for _ in range(" +
                               std::to_string(kRuns) +
                               "):\n"
                               "    t0 = time.perf_counter()\n"
                               "    with open(sys.argv[1], 'rb') as f:\n"
                               "        d = plistlib.load(f)\n"
                               "    ms.append((time.perf_counter() - t0) * 1000)\n"
                               "print(min(ms), statistics.median(ms), len(d['$objects']))\n";
    const std::string cmd =
        std::string(kPython) + " -c " + shellQuote(script) + " " + shellQuote(path);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return std::nullopt;
    PlistlibResult r;
    const int n = std::fscanf(p, "%lf %lf %ld", &r.timing.bestMs, &r.timing.medianMs, &r.rows);
    if (pclose(p) != 0 || n != 3)
        return std::nullopt;
    return r;
}

// Peak RSS growth of python loading the file once, over python importing plistlib only.
std::optional<double> plistlibPeakMb(const std::string& path) {
    auto run = [&](bool loadIt) -> std::optional<long> {
        return childPeakKb([&] {
            const std::string code =
                loadIt ? "import plistlib, sys\nwith open(sys.argv[1], 'rb') as f: plistlib.load(f)"
                       : "import plistlib, sys";
            execl(kPython, kPython, "-c", code.c_str(), path.c_str(), static_cast<char*>(nullptr));
            return false;
        });
    };
    const auto base = run(false);
    const auto used = run(true);
    if (!base || !used)
        return std::nullopt;
    return static_cast<double>(*used - *base) / 1024.0;
}

double ratio(double a, double b) {
    return b != 0 ? a / b : 0;
}

} // namespace

int main() {
    char tmpl[] = "/tmp/pf-bench-file-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::fprintf(stderr, "no temporary folder\n");
        return 0;
    }
    const std::string dir = tmpl;
    const std::string path = dir + "/list.plist";
    const auto rows = makeRows();

    // Memory first (see the top of the file); the save child also leaves the file for the rest.
    const auto savePeak = peakGrowthMb([&] { return save(path, rows); });
    const auto loadPeak = peakGrowthMb([&] { return load(path); });

    const Timing encode = timeRuns([&] { return !actionlist::encodeActionList(rows).empty(); });
    const Timing saveT = timeRuns([&] { return save(path, rows); });
    const Timing loadT = timeRuns([&] { return load(path); });

    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    std::printf("# file: %d rows, %.2f MB\n", kRows, ec ? 0.0 : static_cast<double>(bytes) / 1e6);
    std::printf("# save (write, fsync, rename): best %.1f ms median %.1f ms\n", saveT.bestMs,
                saveT.medianMs);
    std::printf("# encode only: best %.1f ms median %.1f ms\n", encode.bestMs, encode.medianMs);
    std::printf("# load (read, decode): best %.1f ms median %.1f ms\n", loadT.bestMs,
                loadT.medianMs);

    bench::figure("file_save_100k", saveT.medianMs, "ms");
    bench::figure("file_save_100k_best", saveT.bestMs, "ms");
    bench::figure("file_encode_100k", encode.medianMs, "ms");
    bench::figure("file_load_100k", loadT.medianMs, "ms");
    bench::figure("file_load_100k_best", loadT.bestMs, "ms");
    if (savePeak)
        bench::figure("file_save_peak_100k", *savePeak, "MB");
    if (loadPeak)
        bench::figure("file_load_peak_100k", *loadPeak, "MB");
    if (savePeak && loadPeak)
        bench::figure("file_peak_100k", std::max(*savePeak, *loadPeak), "MB");

    if (const auto py = plistlibLoad(path)) {
        std::printf("# plistlib: best %.1f ms median %.1f ms ($objects %ld)\n", py->timing.bestMs,
                    py->timing.medianMs, py->rows);
        bench::figure("plistlib_load_100k", py->timing.medianMs, "ms");
        bench::figure("plistlib_load_100k_best", py->timing.bestMs, "ms");
        bench::figure("file_load_ratio_plistlib", ratio(loadT.medianMs, py->timing.medianMs), "x");
        if (const auto pyPeak = plistlibPeakMb(path))
            bench::figure("plistlib_peak_100k", *pyPeak, "MB");
    } else {
        std::printf("# plistlib: %s not usable, no peer figures\n", kPython);
    }

    std::filesystem::remove_all(dir, ec);
    return 0;
}
