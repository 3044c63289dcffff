#pragma once

// One picked screen point: an entry of the auto-click point list and an action the player plays.

#include "player/action_model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace autoclick {

// A plain value. x and y are global screen coordinates (origin bottom left, y up, points), kept
// as received; the player converts them when it posts the click.
struct PickPoint {
    double x = 0;
    double y = 0;
    std::uint32_t eventType = 1; // left mouse down
    double delay = 0;            // seconds waited before this point is clicked
    friend bool operator==(const PickPoint&, const PickPoint&) = default;
};

// A PickPoint as the player sees it. The panel's player asks its delegate for button and click
// kind, so eventType and eventButton only matter to a player without one.
class PickPointAction final : public player::DeviceAction {
public:
    explicit PickPointAction(const PickPoint& p) : point_(p) {}
    const PickPoint& pickPoint() const { return point_; }

    std::uint16_t keyCode() const override { return 0; }
    bool isKeyDown() const override { return true; }
    std::uint32_t eventType() const override { return point_.eventType; }
    platform::Point point() const override { return {point_.x, point_.y}; }
    std::uint32_t eventButton() const override { return 0; }
    bool isKeyboard() const override { return false; }
    double delay() const override { return point_.delay; }

private:
    PickPoint point_;
};

inline std::shared_ptr<const player::DeviceAction> makeAction(const PickPoint& p) {
    return std::make_shared<const PickPointAction>(p);
}

inline player::ActionList makeActionList(const std::vector<PickPoint>& points) {
    player::ActionList list;
    list.reserve(points.size());
    for (const auto& p : points)
        list.push_back(makeAction(p));
    return list;
}

// Posted by the point picker once per pick; the object is the pointer location as a
// platform::Point (global coordinates).
inline const std::string PickPointNotificationName = "PickPointNotificationName";

} // namespace autoclick
