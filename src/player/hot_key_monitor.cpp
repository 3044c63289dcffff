#include "player/hot_key_monitor.h"

#include "platform/services.h"
#include "player/hot_key_checker.h"

#include <utility>

namespace player {

HotKeyMonitor::~HotKeyMonitor() {
    remove();
}

std::optional<platform::MonitorToken>
HotKeyMonitor::install(std::function<void(bool isStop)> onChord) {
    remove();
    auto* monitors = platform::services().monitors;
    if (!monitors)
        return std::nullopt;
    installed_ = monitors->addGlobalMonitor(
        eventMask, [onChord = std::move(onChord)](const platform::InputEvent& e) {
            HotKeyChecker::shared().checkHotKey(e, onChord);
        });
    return installed_;
}

void HotKeyMonitor::remove() {
    // Taken out first, so a second call removes nothing.
    const auto token = std::exchange(installed_, std::nullopt);
    if (!token)
        return;
    if (auto* monitors = platform::services().monitors)
        monitors->removeMonitor(*token);
}

} // namespace player
