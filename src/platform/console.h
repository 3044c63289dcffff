#pragma once

#include <string>

namespace platform {

class Console {
public:
    virtual ~Console() = default;
    // One line of text to standard output.
    virtual void line(const std::string& text) = 0;
    // One line to the system log: standard error with a time stamp and the process name.
    virtual void log(const std::string& text) = 0;
};

} // namespace platform
