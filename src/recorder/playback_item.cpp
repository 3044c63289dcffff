#include "recorder/playback_item.h"

namespace recorder {

const std::array<std::string_view, 13> actionNames = {
    "",                  // 0: no such event type
    "LeftMouseDown",     // 1
    "LeftMouseUp",       // 2
    "RightMouseDown",    // 3
    "RightMouseUp",      // 4
    "MouseMoved",        // 5
    "LeftMouseDragged",  // 6
    "RightMouseDragged", // 7
    "Placeholder",       // 8
    "Placeholder",       // 9
    "KeyDown",           // 10
    "KeyUp",             // 11
    "FlagsChanged",      // 12
};

std::string PlaybackItem::actionName() const {
    if (actionType >= 1 && actionType <= 12)
        return std::string(actionNames[actionType]);
    return "Unknow";
}

std::shared_ptr<const player::DeviceAction> asDeviceAction(const PlaybackItem& item) {
    return std::make_shared<const PlaybackItemAction>(item);
}

player::ActionList makeActionList(const std::vector<PlaybackItem>& items) {
    player::ActionList list;
    list.reserve(items.size());
    for (const PlaybackItem& item : items)
        list.push_back(asDeviceAction(item));
    return list;
}

} // namespace recorder
