#pragma once

namespace platform {

// Our accessible interfaces, in front of Qt's own: a pop-up button is named by its label (Qt
// names it by its current item on Linux, so its name would change with every choice), a radio
// button that is not auto-exclusive stays a radio button (Qt calls it a check box), and a plain
// widget that is a window has the window role (Qt gives it the client role, which assistive
// tools show as a filler). Installs once, and only when the application exists;
// interfaces Qt has already made for existing widgets stay as they are.
void installAccessibleInterfaces();

} // namespace platform
