#pragma once

// A model of one auto-click setting. Nothing in the system uses it; it has no behaviour beyond
// construction.

#include "platform/geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace player {

enum class ClickType { singleClick, doubleClick };
enum class ClickButton { leftClick, rightClick };

namespace click_repeat {
struct Times {
    std::int64_t times = 0;
};
struct Duration {
    std::int64_t mins = 0;
};
struct UntilStopped {};
} // namespace click_repeat

// No equality: the cases define none.
using ClickRepeat =
    std::variant<click_repeat::Times, click_repeat::Duration, click_repeat::UntilStopped>;

struct ClickMouseAction {
    ClickButton button = ClickButton::leftClick;
    ClickType clickType = ClickType::singleClick;
};

struct ClickModel {
    double clickInterval = 0;
    ClickMouseAction mouseAction;
    platform::Point cursorPosition;
    ClickRepeat clickRepeat;
};

class Pointerforge {
public:
    Pointerforge() = default;
    virtual ~Pointerforge() = default;

    const std::optional<ClickModel>& currentAction() const { return currentAction_; }
    void setCurrentAction(std::optional<ClickModel> action) { currentAction_ = std::move(action); }

private:
    std::optional<ClickModel> currentAction_;
};

} // namespace player

// Hashed by case index.
template <> struct std::hash<player::ClickType> {
    std::size_t operator()(player::ClickType t) const noexcept {
        return std::hash<int>{}(static_cast<int>(t));
    }
};
template <> struct std::hash<player::ClickButton> {
    std::size_t operator()(player::ClickButton b) const noexcept {
        return std::hash<int>{}(static_cast<int>(b));
    }
};
