#pragma once

// The click the auto-click panel performs in its current-position mode.

#include <cstddef>
#include <functional>

namespace autoclick {

// The case index is also the mouse-button number (0 left, 1 right).
enum class MouseButton { left, right };
// With doubleClick the down/up pair is posted a second time.
enum class MouseClick { single, doubleClick };

constexpr int caseIndex(MouseButton b) {
    return static_cast<int>(b);
}
constexpr int caseIndex(MouseClick c) {
    return static_cast<int>(c);
}

// Where the click goes: a point held as two floats, or the pointer's position at the moment of
// the click. Equal when both are `current`, or both `pick` with equal coordinates as floats (so
// a NaN coordinate is never equal, not even to itself).
class MouseLocation {
public:
    static MouseLocation pick(float x, float y) { return MouseLocation(false, x, y); }
    static MouseLocation current() { return MouseLocation(true, 0, 0); }

    bool isCurrent() const { return current_; }
    bool isPick() const { return !current_; }
    // The pick point; 0 for `current`.
    float x() const { return x_; }
    float y() const { return y_; }

    friend bool operator==(const MouseLocation& a, const MouseLocation& b) {
        if (a.current_ || b.current_)
            return a.current_ == b.current_;
        return a.x_ == b.x_ && a.y_ == b.y_;
    }

private:
    MouseLocation(bool current, float x, float y) : current_(current), x_(x), y_(y) {}
    bool current_;
    float x_;
    float y_;
};

// No equality of its own.
struct MouseAction {
    MouseButton button = MouseButton::left;
    MouseClick click = MouseClick::single;
    MouseLocation location = MouseLocation::current();
};

} // namespace autoclick

// Hashed by case: the case index goes to the standard hasher.
template <> struct std::hash<autoclick::MouseButton> {
    std::size_t operator()(autoclick::MouseButton b) const noexcept {
        return std::hash<int>{}(autoclick::caseIndex(b));
    }
};
template <> struct std::hash<autoclick::MouseClick> {
    std::size_t operator()(autoclick::MouseClick c) const noexcept {
        return std::hash<int>{}(autoclick::caseIndex(c));
    }
};
