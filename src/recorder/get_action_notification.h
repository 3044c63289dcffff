#pragma once

// The playback window asks the recorder for its list with this message. Its object is the
// reply; the recorder calls it at once, during the post, with a copy of its whole list.

#include "player/action_model.h"

#include <functional>

namespace recorder {

inline constexpr const char* GetActionNotification = "GetActionNotification";

using GetActionReply = std::function<void(player::ActionList)>;

} // namespace recorder
