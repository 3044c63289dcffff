#pragma once

// One row of the recorder's action list: a recorded (or loaded, or edited) input event and the
// time to wait before it when the list is replayed.

#include "player/action_model.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace recorder {

struct PlaybackItem {
    std::uint32_t actionType; // event type number; a recording makes only 1..5 and 10..12
    std::uint16_t key;        // virtual key code; 0 for a mouse event
    std::string keyString;    // display name of `key` for a key event; empty for a mouse event
    double x;                 // pointer position, global coordinates (bottom left, y up)
    double y;
    double delay; // seconds to wait before this action when replayed

    // The display name of `actionType`: an entry of `actionNames`, "Unknow" outside 1..12.
    std::string actionName() const;

    // How the item replays.
    std::uint16_t keyCode() const { return key; }
    bool isKeyDown() const { return actionType == 10; }
    std::uint32_t eventType() const { return actionType; }
    platform::Point point() const { return {x, y}; }
    std::uint32_t eventButton() const { return actionType == 3 || actionType == 4 ? 1u : 0u; }
    // Flags-changed rows (12) replay as key-ups too: only 10 is a key-down.
    bool isKeyboard() const { return actionType > 7; }

    friend bool operator==(const PlaybackItem&, const PlaybackItem&) = default;
};

// Display names by event type; index 0 is unused.
extern const std::array<std::string_view, 13> actionNames;

// An item as the player takes it: a frozen copy, so later edits of the list never reach a run.
class PlaybackItemAction final : public player::DeviceAction {
public:
    explicit PlaybackItemAction(PlaybackItem item) : item_(std::move(item)) {}
    const PlaybackItem& item() const { return item_; }

    std::uint16_t keyCode() const override { return item_.keyCode(); }
    bool isKeyDown() const override { return item_.isKeyDown(); }
    std::uint32_t eventType() const override { return item_.eventType(); }
    platform::Point point() const override { return item_.point(); }
    std::uint32_t eventButton() const override { return item_.eventButton(); }
    bool isKeyboard() const override { return item_.isKeyboard(); }
    double delay() const override { return item_.delay; }

private:
    PlaybackItem item_;
};

std::shared_ptr<const player::DeviceAction> asDeviceAction(const PlaybackItem& item);
// The list in its order, each item copied.
player::ActionList makeActionList(const std::vector<PlaybackItem>& items);

} // namespace recorder
