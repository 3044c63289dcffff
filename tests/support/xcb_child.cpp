#include "support/xcb_child.h"

#include "support/app_on_x.h"
#include "support/xvfb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

void runCurrentTestOnXcbInChild(const char* childVariable) {
    XvfbServer server;
    ASSERT_TRUE(server.ok());
    server.exportEnvironment();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcess child;
    auto env = xcbEnvironment(home);
    env.insert(childVariable, "1");
    // libxkbcommon-x11 (under Qt's xcb plugin) strndup()s buffers that are not NUL-terminated,
    // which strict_string_checks reports although strndup reads no further than its bound.
    if (env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
    ASSERT_TRUE(child.waitForStarted(10000));
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        FAIL() << "the child did not finish";
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the child's failures are printed above";
}

void runOnXcb(const char* childVariable, void (*body)()) {
    if (std::getenv(childVariable))
        body();
    else
        runCurrentTestOnXcbInChild(childVariable);
}

} // namespace testsupport
