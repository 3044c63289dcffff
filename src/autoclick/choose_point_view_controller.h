#pragma once

#include "platform/event_monitors.h"
#include "platform/geometry.h"
#include "platform/scheduler.h"
#include "platform/view_controller.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace autoclick {

// The point picker's content: the frozen screenshot, the marker and the coordinates. While it is
// loaded it watches this application's left-mouse-up, mouse-moved and key-up events; a release
// picks the pointer's location, and 3 s after loading it gives up by itself.
class ChoosePointViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit ChoosePointViewController(QObject* parent = nullptr);
    ~ChoosePointViewController() override;

    QPointer<QLabel> imgView;     // shows the screenshot
    QPointer<QWidget> cursorView; // the marker that follows the pointer
    QPointer<QLabel> labelPoint;  // the pointer's coordinates
    // The local monitor's token; kept after the monitor is removed.
    std::optional<platform::MonitorToken> eventObject;

    static constexpr double timeoutSeconds = 3.0;
    // Left mouse up (2), mouse moved (5), key up (11).
    static constexpr std::uint64_t pickEventMask =
        platform::eventMask({platform::kLeftMouseUp, platform::kMouseMoved, platform::kKeyUp});

    void viewDidLoad() override;
    void viewWillDisappear() override;
    void setupEventMonitor();

    // The monitor's handler. It holds the controller weakly: a release still posts the point
    // when the controller is gone. Always hands the event on.
    static platform::InputEvent handlePickEvent(const QPointer<ChoosePointViewController>& self,
                                                const platform::InputEvent& event);

    // Puts the marker's bottom-left corner on `p` (global coordinates).
    void moveCursorView(platform::Point p);

private:
    void timeout();
    void closeWindow();

    bool monitorInstalled_ = false;
    platform::Scheduler::Id timeoutId_ = 0;
};

} // namespace autoclick
