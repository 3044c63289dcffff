#include "player/action_model.h"

#include "platform/services.h"

namespace player {

platform::Point eventPoint(platform::Point p) {
    const auto* screens = platform::services().screens;
    if (!screens)
        return p;
    const auto frame = screens->mainFrame();
    if (!frame)
        return p;
    return {p.x, frame->height - p.y};
}

} // namespace player
