#include "support/app_on_x.h"

#include "app/home_tab_view_controller.h"
#include "platform/view_controller.h"
#include "platform/window_controller.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testsupport {

void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f))
            out += buf;
        pclose(f);
    }
    return out;
}

std::string clickCommand(const QWidget* w, std::optional<QPoint> local) {
    const QPoint p = w->mapToGlobal(local.value_or(w->rect().center()));
    return "mousemove --sync " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " click 1";
}

std::string visibleWindow(const std::string& title, int tries, int pauseMs) {
    std::string id;
    for (int i = 0; i < tries && id.empty(); ++i) {
        id = commandOutput("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
        id = id.substr(0, id.find('\n'));
        if (id.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return id;
}

QProcessEnvironment xcbEnvironment(const QTemporaryDir& home) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.path()); // 0700 already
    return env;
}

void startAppOnX(QProcess& app, const QTemporaryDir& home) {
    app.setProcessEnvironment(xcbEnvironment(home));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(PF_APP_BINARY, {});
}

void endProcess(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}

platform::ViewController* showHomeTab(platform::WindowController& home, int index) {
    home.makeKeyAndOrderFront();
    auto* tabs = dynamic_cast<app::HomeTabViewController*>(home.contentViewController());
    if (!tabs || !tabs->selectTabViewItemAtIndex(index)) {
        ADD_FAILURE() << "no tab " << index << " in the home window";
        return nullptr;
    }
    platform::ViewController* tab =
        tabs->tabViewItems()[static_cast<size_t>(index)]->viewController();
    QWidget* window = home.window();
    if (!QTest::qWaitForWindowExposed(window)) {
        ADD_FAILURE() << "the home window was not exposed";
        return nullptr;
    }
    window->move(0, 0);
    QTest::qWait(300);
    return tab;
}

} // namespace testsupport
