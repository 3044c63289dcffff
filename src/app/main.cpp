#include "app/app_delegate.h"
#include "app/storyboard/main_storyboard.h"
#include "app/update/update_check.h"
#include "platform/qt/quit_signals.h"
#include "platform/qt/real_services.h"
#include "platform/services.h"
#include "platform/x11/display_check.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // Without a usable X display Qt would abort, or the app would start unable to click or
    // record: say which display and what it lacks, before any window.
    if (const auto problem = platform::x11::displayProblem()) {
        std::fprintf(stderr, "Pointerforge: %s\n", problem->c_str());
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pointerforge"));
    QApplication::setDesktopFileName(QStringLiteral("pointerforge"));
    // The main window's close is the quit request; other windows closing never end the app.
    QApplication::setQuitOnLastWindowClosed(false);

    // A logout, kill or Ctrl+C ends the app through its own quit path, so a playback in progress
    // releases the keys and buttons it holds instead of leaving them down on the server.
    app::AppDelegate* quitTarget = nullptr;
    const platform::QuitSignals quitSignals([&quitTarget](int) {
        if (quitTarget)
            quitTarget->terminateOnSignal();
    });

    const auto realServices = platform::installRealServices();
    platform::Application& app = *platform::services().app;

    app::MainStoryboard storyboard;
    app.setMainStoryboard(&storyboard);
    int status = 0;
    {
        app::AppDelegate delegate;
        delegate.updateCheck = app::startUpdateCheck;
        app.setDelegate(&delegate);
        // A quit from outside (the session, QCoreApplication::quit) asks the delegate too.
        application.installEventFilter(&delegate);
        quitTarget = &delegate;

        platform::WindowController* home = storyboard.instantiateInitialController();
        // The delegate owns the main window's controller once its window has loaded.
        home->makeKeyAndOrderFront();
        delegate.applicationDidFinishLaunching();
        status = QApplication::exec();
        quitTarget = nullptr;

        // Windows still open go now, with the controllers that are released when closed.
        QApplication::closeAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application.removeEventFilter(&delegate);
        app.setDelegate(nullptr);
    }
    app.setMainStoryboard(nullptr);
    return status;
}
