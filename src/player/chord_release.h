#pragma once

#include <functional>

namespace player {

// Calls `then` once the chord's modifiers (left and right Command and Option) are all up, or
// after two seconds at most, so that a run started by the chord does not play with them held.
// Polls every 10 ms on the main loop; the first check comes on the next pass.
void whenChordKeysReleased(std::function<void()> then);

} // namespace player
