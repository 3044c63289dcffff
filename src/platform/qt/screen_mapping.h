#pragma once

#include "platform/geometry.h"

#include <vector>

namespace platform {

// One screen as Qt sees it: its rectangle in logical points (top-left origin, y down) and its
// device pixel ratio. A screen's top-left is the same number in logical and device coordinates;
// only its size is scaled.
struct ScreenGeometry {
    Rect logical;
    double devicePixelRatio = 1;
};

// The application's screens, primary first; empty without a Qt GUI application or screens.
std::vector<ScreenGeometry> currentScreenGeometries();

// A point in logical event coordinates to X root pixels: the screen that holds the point (the
// nearest one for a point off every screen, the primary on a tie) scales the offset from its
// top-left. Without screens the point is taken as pixels.
Point logicalToDevice(Point p, const std::vector<ScreenGeometry>& screens);
// The same with the application's screens as they are now.
Point logicalToRootPixels(Point p);

} // namespace platform
