#pragma once

#include "platform/event_monitors.h"

#include <map>
#include <memory>
#include <string>

namespace platform {

namespace x11 {
class Xi2GlobalMonitor;
}

// The real EventMonitors. Global monitors share one XInput2 raw-event connection (opened with the
// first, closed with the last); events bound for this application's own windows (on xcb) are
// left out. Local monitors share one application event filter that sees what Qt delivers to us:
// left button releases (2), moves with no button held (5), drags (6 left, 7 right), key releases
// (11) and modifier presses and releases (12, not 10 or 11); it never swallows an event.
class RealEventMonitors : public EventMonitors {
public:
    // `displayName`: the X display to watch; $DISPLAY when empty.
    explicit RealEventMonitors(std::string displayName = {});
    ~RealEventMonitors() override;
    RealEventMonitors(const RealEventMonitors&) = delete;
    RealEventMonitors& operator=(const RealEventMonitors&) = delete;

    std::optional<MonitorToken>
    addGlobalMonitor(std::uint64_t mask, std::function<void(const InputEvent&)> handler) override;
    std::optional<MonitorToken>
    addLocalMonitor(std::uint64_t mask,
                    std::function<InputEvent(const InputEvent&)> handler) override;
    void removeMonitor(MonitorToken token) override;

private:
    class LocalFilter;
    using GlobalHandler = std::function<void(const InputEvent&)>;
    using LocalHandler = std::function<InputEvent(const InputEvent&)>;
    struct Global {
        std::uint64_t mask;
        std::shared_ptr<GlobalHandler> handler;
    };
    struct Local {
        std::uint64_t mask;
        std::shared_ptr<LocalHandler> handler;
    };

    // Tells the connection which types any global monitor wants, so the rest costs nothing.
    void updateWanted();
    void dispatchGlobal(const InputEvent& e);
    void dispatchLocal(const InputEvent& e);

    std::string displayName_;
    MonitorToken nextToken_ = 1;
    std::map<MonitorToken, Global> globals_;
    std::map<MonitorToken, Local> locals_;
    std::unique_ptr<x11::Xi2GlobalMonitor> xi_;
    std::unique_ptr<LocalFilter> filter_;
};

} // namespace platform
