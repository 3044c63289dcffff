#include "platform/unique_fd.h"
#include "platform/x11/error_trap.h"
#include "platform/x11/resources.h"

#include "fakes/fake_platform.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Xlib last: its macros (None, Bool, Status) clash with Qt and GoogleTest.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

using platform::x11::DisplayPtr;
using platform::x11::ErrorReporter;
using platform::x11::ErrorTrap;
using platform::x11::WindowHolder;

int gOutsideErrors = 0;
int countOutside(Display*, XErrorEvent*) {
    ++gOutsideErrors;
    return 0;
}

struct XHandlingTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        server.exportEnvironment();
        a.reset(XOpenDisplay(server.display().c_str()));
        b.reset(XOpenDisplay(server.display().c_str()));
        ASSERT_TRUE(a && b);
        gOutsideErrors = 0;
        previous = XSetErrorHandler(&countOutside);
    }
    void TearDown() override { XSetErrorHandler(previous); }
    // Whether `w` exists, asked on the other connection.
    bool exists(Window w) {
        ErrorTrap trap(b.get());
        XWindowAttributes attrs;
        XGetWindowAttributes(b.get(), w, &attrs);
        return trap.count() == 0;
    }
    testsupport::XvfbServer server;
    DisplayPtr a, b;
    XErrorHandler previous = nullptr;
};

TEST_F(XHandlingTest, TrapKeepsItsConnectionsErrorsAndPassesOthersOn) {
    {
        ErrorTrap outer(a.get());
        {
            ErrorTrap inner(a.get());
            XDestroyWindow(a.get(), 0x1);
            XSync(a.get(), False);
            ASSERT_TRUE(inner.first());
            EXPECT_EQ(inner.first()->errorCode, BadWindow);
            EXPECT_EQ(inner.first()->requestCode, X_DestroyWindow);
            EXPECT_EQ(inner.first()->resource, 0x1UL);
            EXPECT_EQ(ErrorTrap::describe(a.get(), *inner.first()),
                      "BadWindow (invalid Window parameter), request 4.0");
        }
        // The inner trap caught it; the outer one catches what comes after.
        XUnmapWindow(a.get(), 0x2);
        XUnmapWindow(a.get(), 0x3);
        XSync(a.get(), False);
        EXPECT_EQ(outer.count(), 2);
        EXPECT_EQ(outer.first()->resource, 0x2UL);
        // Another connection's error goes to the handler that was there before.
        XUnmapWindow(b.get(), 0x4);
        XSync(b.get(), False);
        EXPECT_EQ(gOutsideErrors, 1);
    }
    // With no trap left, that handler is back.
    XUnmapWindow(a.get(), 0x5);
    XSync(a.get(), False);
    EXPECT_EQ(gOutsideErrors, 2);
}

TEST_F(XHandlingTest, ReporterTellsEachKindOfErrorOnce) {
    fakes::FakePlatform p;
    ErrorReporter reporter("testing");
    for (int i = 0; i < 3; ++i) {
        ErrorTrap trap(a.get());
        XDestroyWindow(a.get(), 0x1);
        XSync(a.get(), False);
        reporter.report(a.get(), trap);
    }
    {
        ErrorTrap trap(a.get());
        XMapWindow(a.get(), 0x1); // another request: another kind
        XSync(a.get(), False);
        reporter.report(a.get(), trap);
    }
    {
        ErrorTrap clean(a.get());
        XSync(a.get(), False);
        reporter.report(a.get(), clean);
    }
    ASSERT_EQ(p.console.logs.size(), 2U);
    EXPECT_EQ(p.console.logs[0],
              "X error while testing: BadWindow (invalid Window parameter), request 4.0");
    EXPECT_EQ(p.console.logs[1],
              "X error while testing: BadWindow (invalid Window parameter), request 8.0");
    EXPECT_EQ(gOutsideErrors, 0);
}

TEST_F(XHandlingTest, HoldersReleaseOnce) {
    const Window root = DefaultRootWindow(a.get());
    Window made = 0;
    {
        WindowHolder w(a.get(), XCreateSimpleWindow(a.get(), root, 0, 0, 10, 10, 0, 0, 0));
        made = w.get();
        XSync(a.get(), False);
        EXPECT_TRUE(exists(made));
        WindowHolder moved(std::move(w));
        EXPECT_EQ(w.get(), 0UL); // NOLINT(bugprone-use-after-move): moved-from holds nothing
        EXPECT_EQ(moved.get(), made);
    }
    XSync(a.get(), False);
    EXPECT_FALSE(exists(made));
    EXPECT_EQ(gOutsideErrors, 0); // destroyed once, by the holder that had it

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        platform::UniqueFd r(fds[0]);
        platform::UniqueFd w(fds[1]);
        platform::UniqueFd other(std::move(r));
        EXPECT_FALSE(r.valid());
        EXPECT_EQ(other.get(), fds[0]);
        EXPECT_EQ(w.release(), fds[1]);
    }
    errno = 0;
    EXPECT_EQ(fcntl(fds[0], F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_NE(fcntl(fds[1], F_GETFD), -1); // released, so still open
    close(fds[1]);
}

} // namespace
