#pragma once

#include <optional>
#include <string>

namespace platform::x11 {

// What keeps the application from working on the X display `displayName` ($DISPLAY when null):
// no display named, no server answering, or a server without XTEST or XInput 2.2. One line that
// names the display and what is missing; none when the display is usable.
std::optional<std::string> displayProblem(const char* displayName = nullptr);

} // namespace platform::x11
