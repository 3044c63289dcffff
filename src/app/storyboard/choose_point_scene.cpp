#include "app/storyboard/scenes.h"
#include "autoclick/choose_point_view_controller.h"
#include "autoclick/choose_point_window_controller.h"

#include "ui_ChoosePoint.h"

#include <QGuiApplication>
#include <QScreen>

namespace app::scenes {

QWidget* loadChoosePointWindow(autoclick::ChoosePointWindowController&) {
    auto* window =
        new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setWindowTitle(QStringLiteral("Choose Point"));
    window->setMouseTracking(true);
    if (QScreen* s = QGuiApplication::primaryScreen())
        window->setGeometry(s->geometry());
    return window;
}

QWidget* loadChoosePointView(autoclick::ChoosePointViewController& controller) {
    auto* view = new QWidget;
    Ui::ChoosePoint ui;
    ui.setupUi(view);
    controller.imgView = ui.imgView;
    controller.cursorView = ui.cursorView;
    controller.labelPoint = ui.labelPoint;
    ui.cursorView->raise();
    return view;
}

} // namespace app::scenes
