#include "app/home_tab_view_controller.h"

#include "autoclick/auto_click_view_controller.h"
#include "recorder/recorder_view_controller.h"

#include <algorithm>

namespace app {

HomeTabViewController::HomeTabViewController(QObject* parent)
    : platform::TabViewController(parent) {}

bool HomeTabViewController::tabViewShouldSelectTabViewItem(platform::TabViewItem* item) {
    if (!item)
        return true;
    const std::vector<platform::TabViewItem*> items = tabViewItems();
    const auto it = std::find(items.begin(), items.end(), item);
    // Cases the two-tab layout never produces (an unknown item, an index above 1, a panel of
    // another class, an unconnected hours pop-up) allow the switch.
    if (it == items.end())
        return true;
    const long index = it - items.begin();
    const long deciding = 1 - index;
    if (deciding < 0 || deciding >= static_cast<long>(items.size()))
        return true;
    platform::ViewController* vc = items[static_cast<std::size_t>(deciding)]->viewController();
    if (deciding == 0) {
        // Leaving the auto-click panel: only while no run is active.
        auto* autoClick = dynamic_cast<autoclick::AutoClickViewController*>(vc);
        if (!autoClick || !autoClick->hoursButton)
            return true;
        return autoClick->hoursButton->isEnabled();
    }
    // Leaving the recorder: only while it does not record.
    auto* recorder = dynamic_cast<recorder::RecorderViewController*>(vc);
    return !recorder || !recorder->isRecording;
}

} // namespace app
