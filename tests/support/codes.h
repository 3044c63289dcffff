#pragma once

// Short transcripts of rows and events, for comparing lists in one expectation.

#include "platform/event_monitors.h"
#include "recorder/playback_item.h"

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

// "12/58 10/4 1": each row's type, and its key code for a key row; from row `from` on.
std::string rowCodes(const std::vector<recorder::PlaybackItem>& items, std::size_t from = 0);
// Likewise for events, leaving out moves unless `withMoves`.
std::string eventCodes(const std::vector<platform::InputEvent>& events, bool withMoves = true);

} // namespace testsupport
