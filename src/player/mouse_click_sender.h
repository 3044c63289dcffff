#pragma once

// The action player: plays a list of actions one at a time on the main loop, waiting each
// action's delay divided by `rate` before posting it as synthetic input.

#include "platform/input_synth.h"
#include "player/action_model.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace player {

class MouseClickSender : public std::enable_shared_from_this<MouseClickSender> {
public:
    // Always held by shared_ptr: a scheduled step keeps its player alive until it has run.
    static std::shared_ptr<MouseClickSender> create();
    ~MouseClickSender();
    MouseClickSender(const MouseClickSender&) = delete;
    MouseClickSender& operator=(const MouseClickSender&) = delete;

    // Held weakly. The object must also be a MouseClickDelegate to count as one; a delegate
    // that has gone away counts as none.
    QObject* delegate() const { return delegate_.data(); }
    void setDelegate(QObject* delegate) { delegate_ = delegate; }

    // false stops the player: no step scheduled before that moment performs anything, and every
    // key and button the player holds down is released.
    bool needExecute() const { return needExecute_; }
    void setNeedExecute(bool needExecute);

    // Called when a list has run out, or by `execute` while stopped.
    const std::function<void()>& exeFinished() const { return exeFinished_; }
    void setExeFinished(std::function<void()> exeFinished) {
        exeFinished_ = std::move(exeFinished);
    }

    // Every wait is the action's delay divided by this.
    float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }

    // The player's own copy; consumed from the front.
    const ActionList& clickArray() const { return clickArray_; }
    void setClickArray(ActionList clickArray) { clickArray_ = std::move(clickArray); }

    // Schedules the step for the front action, or calls exeFinished when there is nothing to
    // play (or the player is stopped). Never performs an action itself.
    void execute();

    // Shortest text of a double that reads back as the same value, whole numbers with ".0";
    // positional from 1e-4 up to 1e16, with an exponent beyond.
    static std::string formatCoordinate(double v);

private:
    MouseClickSender() = default;

    // `base` is the moment the wait runs from: the call for a client, the due time of the
    // previous step inside a chain (so lateness does not add up from step to step).
    void executeFrom(double base);
    // One step of the chain scheduled in run `generation`, due at `due`.
    void _action(std::uint64_t generation, double due);
    void finish();

    void post(const platform::SynthEvent& e);
    void releaseHeld();

    QPointer<QObject> delegate_;
    bool needExecute_ = true;
    std::function<void()> exeFinished_ = [] {};
    float rate_ = 1.0f;
    ActionList clickArray_;

    // Bumped by every stop; a step acts only if it was scheduled in the current generation.
    std::uint64_t generation_ = 0;
    // What the player has pressed and not released: virtual key codes, mouse buttons (0, 1).
    std::set<std::uint16_t> heldKeys_;
    std::set<std::uint32_t> heldButtons_;
};

} // namespace player
