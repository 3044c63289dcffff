#include "platform/qt/std_console.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace platform {

void StdConsole::line(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void StdConsole::log(const std::string& text) {
    // "2026-12-19 03:01:02.123 pointerforge[1234] text", as a system log prints on a terminal.
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    const std::string name = QCoreApplication::instance()
                                 ? QCoreApplication::applicationName().toStdString()
                                 : std::string("pointerforge");
    std::fprintf(stderr, "%s.%03d %s[%d] %s\n", stamp, static_cast<int>(ms), name.c_str(),
                 static_cast<int>(getpid()), text.c_str());
    std::fflush(stderr);
}

} // namespace platform
