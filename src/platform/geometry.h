#pragma once

namespace platform {

// Global screen coordinates: points, origin at the bottom left of the primary screen, y up.
// Event coordinates: points, origin at the top left, y down.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace platform
