#include "autoclick/choose_point_view_controller.h"

namespace autoclick {

ChoosePointViewController::ChoosePointViewController(QObject* parent)
    : platform::ViewController(parent) {}

} // namespace autoclick
