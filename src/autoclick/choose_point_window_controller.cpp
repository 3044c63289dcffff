#include "autoclick/choose_point_window_controller.h"

namespace autoclick {

ChoosePointWindowController::ChoosePointWindowController(QObject* parent)
    : platform::WindowController(parent) {}

} // namespace autoclick
