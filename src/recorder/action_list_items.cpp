#include "recorder/action_list_items.h"

#include "player/keyboard_map.h"

namespace recorder {

std::string keyNameFor(std::uint32_t actionType, std::uint16_t key) {
    if (actionType < 10 || actionType > 12)
        return {};
    return player::KeyboardMap::shared().keyName(key);
}

std::vector<PlaybackItem> playbackItems(const std::vector<actionlist::Row>& rows) {
    std::vector<PlaybackItem> items;
    items.reserve(rows.size());
    for (const actionlist::Row& r : rows)
        items.push_back({r.actionType, r.key, keyNameFor(r.actionType, r.key), r.x, r.y, r.delay});
    return items;
}

std::vector<actionlist::Row> actionListRows(const std::vector<PlaybackItem>& items) {
    std::vector<actionlist::Row> rows;
    rows.reserve(items.size());
    for (const PlaybackItem& it : items)
        rows.push_back({it.actionType, it.key, it.x, it.y, it.delay});
    return rows;
}

} // namespace recorder
