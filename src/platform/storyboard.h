#pragma once

#include <QObject>

#include <string>

namespace platform {

class WindowController;

// The scenes of the application's layout, reached by identifier.
class Storyboard {
public:
    virtual ~Storyboard() = default;
    virtual WindowController* instantiateInitialController() = 0;
    // A new controller for the scene, or null when there is no such scene. The caller decides
    // who keeps it (see WindowController::setReleasedWhenClosed).
    virtual QObject* instantiateController(const std::string& identifier) = 0;
};

} // namespace platform
