#include "platform/qt/quit_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, read by the handler; -1 while no instance is installed.
volatile std::sig_atomic_t writeFd = -1;

extern "C" void onQuitSignal(int signal) {
    const int saved = errno;
    const int fd = writeFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        // Non-blocking: with the pipe full a signal is already pending, and this one is dropped.
        [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    int fds[2];
    if (writeFd >= 0 || pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    read_.reset(fds[0]);
    write_.reset(fds[1]);
    notifier_ = std::make_unique<QSocketNotifier>(read_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::drain);
    writeFd = write_.get();
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        sigaction(s, &sa, nullptr);
}

QuitSignals::~QuitSignals() {
    if (notifier_) {
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        for (int s : kSignals)
            sigaction(s, &sa, nullptr);
        writeFd = -1;
        notifier_.reset();
    }
}

void QuitSignals::drain() {
    unsigned char bytes[64];
    for (;;) {
        const ssize_t n = read(read_.get(), bytes, sizeof bytes);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            if (onSignal_)
                onSignal_(bytes[i]);
    }
}

} // namespace platform
