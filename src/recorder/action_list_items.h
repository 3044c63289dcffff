#pragma once

// Between the rows of an action-list file and the recorder's items: the file keeps no key
// names, so a loaded row is named by the same rule as a recorded one.

#include "recorder/actionlist/action_list.h"
#include "recorder/playback_item.h"

#include <cstdint>
#include <string>
#include <vector>

namespace recorder {

// The key code's name for key-down, key-up and modifier actions (10, 11, 12); the empty string
// for every other action.
std::string keyNameFor(std::uint32_t actionType, std::uint16_t key);

std::vector<PlaybackItem> playbackItems(const std::vector<actionlist::Row>& rows);
std::vector<actionlist::Row> actionListRows(const std::vector<PlaybackItem>& items);

} // namespace recorder
