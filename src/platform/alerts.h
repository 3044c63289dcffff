#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace platform {

constexpr int AlertFirstButtonReturn = 1000;
constexpr int AlertSecondButtonReturn = 1001;

struct Error {
    std::string localizedDescription;
    std::string description; // full description, for logs
};

struct Alert {
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons; // empty: one default "OK" button
};

class Alerts {
public:
    virtual ~Alerts() = default;
    // A sheet on `window` (window-modal, returns at once). The completion, when given, gets
    // 1000 for the first button, 1001 for the second, and so on.
    virtual void beginSheet(QWidget* window, const Alert& alert,
                            std::function<void(int response)> completion) = 0;
    // Application-modal; returns the button's answer.
    virtual int runModal(const Alert& alert) = 0;
    // Shows the error; answers whether its recovery succeeded.
    virtual bool presentError(const Error& error) = 0;
};

} // namespace platform
