#pragma once

#include "platform/console.h"

namespace platform {

class StdConsole : public Console {
public:
    void line(const std::string& text) override;
    void log(const std::string& text) override;
};

} // namespace platform
