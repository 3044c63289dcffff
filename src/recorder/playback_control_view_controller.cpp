#include "recorder/playback_control_view_controller.h"

#include "platform/application.h"
#include "platform/services.h"
#include "platform/window_controller.h"
#include "player/chord_release.h"
#include "player/hot_key_checker.h"
#include "player/text_rules.h"
#include "recorder/get_action_notification.h"

#include <any>
#include <utility>

namespace recorder {

namespace {

constexpr std::uint64_t kHotKeyMask = platform::kHotKeyEventMask;

void setEnabled(QWidget* w, bool enabled) {
    if (w)
        w->setEnabled(enabled);
}

platform::WindowController* mainWindowController() {
    auto* app = platform::services().app;
    auto* delegate = app ? app->delegate() : nullptr;
    platform::WindowController* home = delegate ? delegate->homeWindowController() : nullptr;
    return home && home->isWindowLoaded() ? home : nullptr;
}

} // namespace

PlaybackControlViewController::PlaybackControlViewController(QObject* parent)
    : platform::ViewController(parent), mouseClickSender(player::MouseClickSender::create()) {}

PlaybackControlViewController::~PlaybackControlViewController() {
    auto& svc = platform::services();
    // A monitor left behind could never reach us again; do not leave it running.
    if (monitorInstalled_ && observer && svc.monitors)
        svc.monitors->removeMonitor(*observer);
    if (platform::WindowController* home = mainWindowController())
        home->makeKeyAndOrderFront();
    if (svc.console)
        svc.console->line("PlaybackControlViewController deinit");
}

void PlaybackControlViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
}

// ---- the controls --------------------------------------------------------------------------

void PlaybackControlViewController::changeSpeed(QAbstractSpinBox* sender) {
    if (!sender)
        return;
    const QString text = sender->text();
    if (labelRate)
        labelRate->setText(text);
    mouseClickSender->setRate(player::parseFloat(text.toStdString()).value_or(1.0f));
}

void PlaybackControlViewController::setControlsEnabled(bool idle) {
    setEnabled(startBtn, idle);
    setEnabled(stopBtn, !idle);
    setEnabled(repeatBtn, idle);
    setEnabled(stepper, idle);
}

bool PlaybackControlViewController::isIdle() const {
    return startBtn && startBtn->isEnabled();
}

// ---- the run -------------------------------------------------------------------------------

void PlaybackControlViewController::playNow() {
    requestActions();
}

void PlaybackControlViewController::requestActions() {
    requestActions(false);
}

void PlaybackControlViewController::requestActions(bool fromChord) {
    QPointer<PlaybackControlViewController> self(this);
    GetActionReply reply = [self, fromChord](player::ActionList list) {
        if (self)
            self->startPlayback(std::move(list), fromChord);
    };
    if (auto* center = platform::services().notifications)
        center->post(GetActionNotification, std::any(std::move(reply)));
}

void PlaybackControlViewController::startPlayback(player::ActionList list) {
    startPlayback(std::move(list), false);
}

void PlaybackControlViewController::startPlayback(player::ActionList list, bool fromChord) {
    if (list.empty())
        return;
    clickDataArray = std::move(list);
    if (!fromChord) {
        startPlayer();
        setControlsEnabled(false);
        installFinishedHandler();
        return;
    }
    // The chord leaves Super and Alt held; input played with them down is taken by the window
    // manager. The window is playing at once, but the first wait begins once they are up (two
    // seconds at most). A stop, or the window closing, in the meantime means no run at all.
    setControlsEnabled(false);
    installFinishedHandler();
    QPointer<PlaybackControlViewController> self(this);
    const auto generation = runGeneration_;
    player::whenChordKeysReleased([self, generation] {
        if (self && self->runGeneration_ == generation)
            self->startPlayer();
    });
}

void PlaybackControlViewController::startPlayer() {
    mouseClickSender->setNeedExecute(true);
    mouseClickSender->setClickArray(clickDataArray);
    mouseClickSender->execute();
}

void PlaybackControlViewController::installFinishedHandler() {
    QPointer<PlaybackControlViewController> self(this);
    mouseClickSender->setExeFinished([self] {
        if (self)
            self->playbackFinished();
    });
}

void PlaybackControlViewController::playbackFinished() {
    if (repeatBtn && repeatBtn->checkState() == Qt::Checked) {
        startPlayer();
        setControlsEnabled(false);
        installFinishedHandler();
        return;
    }
    setControlsEnabled(true);
}

void PlaybackControlViewController::stop() {
    mouseClickSender->setNeedExecute(false);
    ++runGeneration_;
    setControlsEnabled(true);
}

// ---- the chords ----------------------------------------------------------------------------

void PlaybackControlViewController::viewWillAppear() {
    auto* monitors = platform::services().monitors;
    if (!monitors)
        return;
    QPointer<PlaybackControlViewController> self(this);
    observer = monitors->addGlobalMonitor(kHotKeyMask, [self](const platform::InputEvent& e) {
        player::HotKeyChecker::shared().checkHotKey(e, [self](bool isStop) {
            if (self)
                self->handleHotKey(isStop);
        });
    });
    monitorInstalled_ = observer.has_value();
}

void PlaybackControlViewController::viewWillDisappear() {
    auto* monitors = platform::services().monitors;
    if (observer && monitorInstalled_ && monitors)
        monitors->removeMonitor(*observer);
    monitorInstalled_ = false;
}

void PlaybackControlViewController::handleHotKey(bool isStop) {
    if (isStop) {
        stop();
        return;
    }
    if (isIdle())
        requestActions(true);
}

} // namespace recorder
