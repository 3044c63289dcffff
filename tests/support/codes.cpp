#include "support/codes.h"

#include "platform/event_types.h"

namespace testsupport {

namespace {
std::string code(std::uint32_t type, unsigned key) {
    std::string s = std::to_string(type);
    if (type >= platform::kKeyDown)
        s += "/" + std::to_string(key);
    return s;
}
} // namespace

std::string rowCodes(const std::vector<recorder::PlaybackItem>& items, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < items.size(); ++i)
        s += (s.empty() ? "" : " ") + code(items[i].actionType, items[i].key);
    return s;
}

std::string eventCodes(const std::vector<platform::InputEvent>& events, bool withMoves) {
    std::string s;
    for (const platform::InputEvent& e : events) {
        if (!withMoves && e.type == platform::kMouseMoved)
            continue;
        s += (s.empty() ? "" : " ") + code(e.type, e.keyCode);
    }
    return s;
}

} // namespace testsupport
