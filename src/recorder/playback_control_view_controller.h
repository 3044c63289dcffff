#pragma once

// The playback window's controls: fetches the recorder's list and replays it with its own
// player, at the stepper's speed, once or over and over; Start/Stop and the global chords.

#include "platform/event_monitors.h"
#include "platform/view_controller.h"
#include "player/action_model.h"
#include "player/hot_key_monitor.h"
#include "player/mouse_click_sender.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <memory>
#include <optional>

namespace recorder {

// Idle or playing, and only the enabled states of the four controls say which: idle is Start,
// the repeat box and the stepper enabled and Stop disabled; playing is the reverse.
class PlaybackControlViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit PlaybackControlViewController(QObject* parent = nullptr);
    // Brings the main window back to the front. Leaves a run that is going to finish its pass.
    ~PlaybackControlViewController() override;

    QPointer<QPushButton> startBtn;
    QPointer<QPushButton> stopBtn;
    // On: the list is played again each time it has been played.
    QPointer<QCheckBox> repeatBtn;
    QPointer<QLabel> labelRate;
    // The speed; its text is its string value.
    QPointer<QDoubleSpinBox> stepper;

    // The list of the current run, played again on repeat.
    player::ActionList clickDataArray;
    // Never replaced. A run's scheduled step keeps it alive after we have gone.
    const std::shared_ptr<player::MouseClickSender> mouseClickSender;
    // Token of the global hot-key monitor, kept from view-will-appear on.
    std::optional<platform::MonitorToken> observer;

    // The label shows the sender's text; the player's rate becomes that text read as a number
    // (1.0 when it is none).
    void changeSpeed(QAbstractSpinBox* sender);
    // Asks the recorder for its list; a list that is not empty starts a run.
    void requestActions();
    void playNow();
    // The end of a pass: again from the first action (repeat on), or idle.
    void playbackFinished();
    // true: idle.
    void setControlsEnabled(bool idle);
    void stop();
    // The body of the recorder's reply.
    void startPlayback(player::ActionList list);
    // false: the S chord (start, only while idle), true: the P chord (stop).
    void handleHotKey(bool isStop);

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void requestActions(bool fromChord);
    void startPlayback(player::ActionList list, bool fromChord);
    void startPlayer();
    void installFinishedHandler();
    bool isIdle() const;

    // The monitor behind `observer`, installed while the view is shown.
    player::HotKeyMonitor hotKeyMonitor_;
    // Bumped by every stop: a chord start still waiting for its keys belongs to the run it was
    // made for.
    std::uint64_t runGeneration_ = 0;
};

} // namespace recorder
