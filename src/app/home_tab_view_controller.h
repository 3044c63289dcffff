#pragma once

#include "platform/tab_view_controller.h"

namespace app {

// The main window's content: tab 0 the auto-click panel, tab 1 the recorder. It refuses to
// leave a panel while that panel is busy.
class HomeTabViewController : public platform::TabViewController {
    Q_OBJECT
public:
    explicit HomeTabViewController(QObject* parent = nullptr);

    bool tabViewShouldSelectTabViewItem(platform::TabViewItem* item) override;
};

} // namespace app
