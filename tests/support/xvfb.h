#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A private X server for one test: its own display number, an auth cookie (so no other client
// on the machine can post into it) and -noreset. Stopped by the destructor.
class XvfbServer {
public:
    explicit XvfbServer(int width = 1280, int height = 800, int depth = 24);
    // With further server arguments, such as {"-extension", "XTEST"} for a server without it.
    explicit XvfbServer(const std::vector<std::string>& extraArgs, int width = 1280,
                        int height = 800, int depth = 24);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool ok() const { return pid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; } // ":N"
    const std::string& authFile() const { return authFile_; }
    pid_t pid() const { return pid_; }
    // Sets DISPLAY and XAUTHORITY of this process to this server.
    void exportEnvironment() const;

private:
    pid_t pid_ = -1;
    std::string dir_;
    std::string display_;
    std::string authFile_;
};

} // namespace testsupport
