// Entry for the tests of the Qt side on a real X server: each test process starts a private Xvfb
// and runs Qt on xcb there. Suites named *HiDpi run with Qt's scale factor 2 (ctest runs every
// test on its own, so the filter names the suite). Listing the tests needs no server.
#include "x11qt/qt_on_xvfb.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
testsupport::XvfbServer* gServer = nullptr;
}

namespace testsupport {
XvfbServer& qtServer() {
    return *gServer;
}
} // namespace testsupport

int main(int argc, char** argv) {
    // libxkbcommon-x11 (loaded by Qt's xcb plugin) strndup()s buffers that are not
    // NUL-terminated, which AddressSanitizer's strict_string_checks reports although strndup
    // reads no further than its bound. Run again without that one check.
    if (const char* asan = std::getenv("ASAN_OPTIONS");
        asan && std::strstr(asan, "strict_string_checks=1") && !std::getenv("PF_X11QT_REEXEC")) {
        const std::string relaxed = std::string(asan) + ":strict_string_checks=0";
        setenv("ASAN_OPTIONS", relaxed.c_str(), 1);
        setenv("PF_X11QT_REEXEC", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("execv");
        return 1;
    }
    bool listing = false;
    bool hidpi = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        listing = listing || a.rfind("--gtest_list_tests", 0) == 0;
        hidpi =
            hidpi || (a.rfind("--gtest_filter=", 0) == 0 && a.find("HiDpi") != std::string::npos);
    }
    std::unique_ptr<testsupport::XvfbServer> server;
    if (listing) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    } else {
        server = std::make_unique<testsupport::XvfbServer>(1280, 800);
        if (!server->ok()) {
            std::fprintf(stderr, "could not start Xvfb\n");
            return 1;
        }
        server->exportEnvironment();
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (hidpi)
            setenv("QT_SCALE_FACTOR", "2", 1);
        gServer = server.get();
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
