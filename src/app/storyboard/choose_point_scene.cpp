#include "app/storyboard/scenes.h"
#include "autoclick/choose_point_view_controller.h"
#include "autoclick/choose_point_window_controller.h"

#include "ui_ChoosePoint.h"

namespace app::scenes {

// Style, level and size come from the controller's windowDidLoad.
QWidget* loadChoosePointWindow(autoclick::ChoosePointWindowController&) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("Choose Point"));
    window->setMouseTracking(true);
    return window;
}

QWidget* loadChoosePointView(autoclick::ChoosePointViewController& controller) {
    auto* view = new QWidget;
    Ui::ChoosePoint ui;
    ui.setupUi(view);
    controller.imgView = ui.imgView;
    controller.cursorView = ui.cursorView;
    controller.labelPoint = ui.labelPoint;
    // Moves with no button held reach the application only where tracking is on; the marker
    // sits under the pointer and must not take its events.
    view->setMouseTracking(true);
    for (QWidget* w : view->findChildren<QWidget*>())
        w->setMouseTracking(true);
    ui.cursorView->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui.cursorView->raise();
    return view;
}

} // namespace app::scenes
