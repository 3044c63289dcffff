#pragma once

namespace testsupport {

// Runs the current test again in a child process with Qt on xcb, on a private Xvfb of its own
// and temporary XDG folders; `childVariable` is set in the child's environment so the test can
// tell which side it is on. Reports the child's failure as this test's.
void runCurrentTestOnXcbInChild(const char* childVariable);

// In that child (`childVariable` set) runs `body`; otherwise starts the child.
void runOnXcb(const char* childVariable, void (*body)());

} // namespace testsupport
