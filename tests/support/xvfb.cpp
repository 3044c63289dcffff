#include "support/xvfb.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

std::string randomCookie() {
    std::random_device rd;
    std::string hex;
    for (int i = 0; i < 16; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", rd() & 0xff);
        hex += b;
    }
    return hex;
}

bool runXauth(const std::string& file, int n, const std::string& cookie) {
    std::string cmd = "xauth -q -f '";
    cmd.append(file).append("' add :").append(std::to_string(n)).append(" . ").append(cookie);
    cmd.append(" >/dev/null 2>&1");
    return std::system(cmd.c_str()) == 0;
}

} // namespace

XvfbServer::XvfbServer(int width, int height, int depth) : XvfbServer({}, width, height, depth) {}

XvfbServer::XvfbServer(const std::vector<std::string>& extraArgs, int width, int height,
                       int depth) {
    char tmpl[] = "/tmp/pf-xvfb-XXXXXX";
    if (!mkdtemp(tmpl))
        return;
    dir_ = tmpl;
    authFile_ = dir_ + "/auth";
    std::random_device rd;
    const std::string cookie = randomCookie();
    for (int attempt = 0; attempt < 40 && pid_ < 0; ++attempt) {
        const int n = 200 + static_cast<int>(rd() % 4000);
        if (std::filesystem::exists(
                std::string("/tmp/.X").append(std::to_string(n)).append("-lock")))
            continue;
        std::filesystem::remove(authFile_);
        if (!runXauth(authFile_, n, cookie))
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 1);
            dup2(devnull, 2);
            const std::string disp = std::string(":").append(std::to_string(n));
            const std::string fd = std::to_string(fds[1]);
            const std::string screen =
                std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
            std::vector<const char*> args{"Xvfb",  disp.c_str(),      "-displayfd", fd.c_str(),
                                          "-auth", authFile_.c_str(), "-noreset",   "-nolisten",
                                          "tcp",   "-screen",         "0",          screen.c_str()};
            for (const auto& a : extraArgs)
                args.push_back(a.c_str());
            args.push_back(nullptr);
            execvp("Xvfb", const_cast<char* const*>(args.data()));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number when it is ready to accept clients.
        std::string got;
        pollfd p{fds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (poll(&p, 1, 200) > 0) {
                char buf[32];
                const ssize_t r = read(fds[0], buf, sizeof buf);
                if (r <= 0)
                    break;
                got.append(buf, static_cast<size_t>(r));
                if (got.find('\n') != std::string::npos)
                    break;
            }
        }
        close(fds[0]);
        if (got.find('\n') != std::string::npos) {
            pid_ = pid;
            display_ = std::string(":").append(std::to_string(n));
        } else {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            usleep(20000);
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

void XvfbServer::exportEnvironment() const {
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("XAUTHORITY", authFile_.c_str(), 1);
}

} // namespace testsupport
