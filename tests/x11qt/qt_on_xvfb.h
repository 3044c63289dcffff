#pragma once

#include "support/xvfb.h"

namespace testsupport {
// The private server this test process runs Qt on (DISPLAY and XAUTHORITY point at it).
XvfbServer& qtServer();
} // namespace testsupport
