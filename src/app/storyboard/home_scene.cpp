#include "app/app_delegate.h"
#include "app/home_window_controller.h"
#include "app/storyboard/scenes.h"
#include "platform/services.h"

#include "ui_HomeWindow.h"

#include <QCoreApplication>
#include <QMainWindow>

namespace app::scenes {

namespace {

AppDelegate* appDelegate() {
    platform::Application* app = platform::services().app;
    return app ? dynamic_cast<AppDelegate*>(app->delegate()) : nullptr;
}

} // namespace

QWidget* loadHomeWindow(HomeWindowController& controller) {
    auto* window = new QMainWindow;
    Ui::HomeWindow ui;
    ui.setupUi(window);
    window->setWindowTitle(QStringLiteral("Pointerforge"));
    if (platform::ViewController* content = controller.contentViewController())
        window->setCentralWidget(content->view());

    QObject::connect(ui.actionSave, &QAction::triggered, window, [] {
        if (AppDelegate* d = appDelegate())
            d->saveAction();
    });
    QObject::connect(ui.actionQuit, &QAction::triggered, window, [] {
        if (AppDelegate* d = appDelegate())
            d->terminate();
        else
            QCoreApplication::quit();
    });
    if (platform::Application* app = platform::services().app)
        app->setMenuBar(window->menuBar());
    return window;
}

} // namespace app::scenes
