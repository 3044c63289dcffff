#include "player/mouse_click_sender.h"

#include "platform/services.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace player {

namespace {

// A step that fires later than this restarts the chain from its firing time, so a stalled loop
// does not make the following actions burst to catch up.
constexpr double kMaxLateness = 0.05;

using platform::kFlagsChanged;

std::string formatPoint(platform::Point p) {
    return "(" + MouseClickSender::formatCoordinate(p.x) + ", " +
           MouseClickSender::formatCoordinate(p.y) + ")";
}

} // namespace

std::shared_ptr<MouseClickSender> MouseClickSender::create() {
    return std::shared_ptr<MouseClickSender>(new MouseClickSender);
}

MouseClickSender::~MouseClickSender() {
    releaseHeld();
    // The last step may be destroyed with the scheduler after the services are gone.
    if (auto* console = platform::services().console)
        console->line("MouseClick deinit");
}

std::string MouseClickSender::formatCoordinate(double v) {
    // Plain to_chars picks whichever notation is shorter, which turns 100000 into 1e+05: keep
    // every magnitude a coordinate can have in positional form.
    const double mag = std::fabs(v);
    const bool positional = mag == 0 || (mag >= 1e-4 && mag < 1e16);
    char buf[64];
    const auto res = positional ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                                : std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".e") == std::string::npos && s.find("inf") == std::string::npos &&
        s.find("nan") == std::string::npos)
        s += ".0";
    return s;
}

void MouseClickSender::setNeedExecute(bool needExecute) {
    needExecute_ = needExecute;
    if (!needExecute) {
        ++generation_;
        releaseHeld();
    }
}

void MouseClickSender::execute() {
    executeFrom(platform::services().scheduler->now());
}

void MouseClickSender::executeFrom(double base) {
    if (!needExecute_ || clickArray_.empty()) {
        finish();
        return;
    }
    double wait = clickArray_.front()->delay() / static_cast<double>(rate_);
    // A NaN or negative delay (typed into a cell, or read from a file) must not drag the due
    // times of the rows after it along: it waits nothing, and a chain that has lost its due
    // time starts again from now.
    if (!std::isfinite(wait) || wait < 0)
        wait = 0;
    double due = base + wait;
    if (!std::isfinite(due))
        due = platform::services().scheduler->now() + wait;
    platform::services().scheduler->at(due, [self = shared_from_this(), generation = generation_,
                                             due] { self->_action(generation, due); });
}

void MouseClickSender::finish() {
    releaseHeld();
    // Our own copy: the closure may replace exeFinished and start the player again.
    const auto fn = exeFinished_;
    if (fn)
        fn();
}

void MouseClickSender::_action(std::uint64_t generation, double due) {
    if (!needExecute_ || generation != generation_)
        return;
    if (clickArray_.empty())
        return;

    const double now = platform::services().scheduler->now();
    const double base = now - due > kMaxLateness ? now : due;

    const auto action = clickArray_.front();
    auto& input = *platform::services().input;
    auto& console = *platform::services().console;

    if (action->isKeyboard()) {
        const std::uint16_t code = action->keyCode();
        bool down = action->isKeyDown();
        // A modifier change says nothing of its direction: toggle what we last left it as, so
        // a played press is never turned into a release.
        if (action->eventType() == kFlagsChanged)
            down = heldKeys_.count(code) == 0;
        if (const auto e = input.createKeyboardEvent(code, down))
            post(*e);
    } else {
        const platform::Point point = action->point();
        console.line("point = " + formatPoint(point));
        const platform::Point at = eventPoint(point);
        auto* delegate = dynamic_cast<MouseClickDelegate*>(delegate_.data());
        if (delegate) {
            const auto button = delegate->selectedMouseButton();
            const auto kind = delegate->selectedClickType();
            const std::uint32_t b = button == ClickButtonChoice::left ? 0 : 1;
            const auto down = input.createMouseEvent(2 * b + 1, at, b);
            const auto up = input.createMouseEvent(2 * b + 2, at, b);
            const int pairs = kind == ClickKindChoice::doubleClick ? 2 : 1;
            for (int i = 0; i < pairs; ++i) {
                if (down)
                    post(*down);
                if (up)
                    post(*up);
            }
        } else if (const auto e =
                       input.createMouseEvent(action->eventType(), at, action->eventButton())) {
            post(*e);
        }
    }

    console.log("执行一次");
    clickArray_.erase(clickArray_.begin());
    executeFrom(base);
}

void MouseClickSender::post(const platform::SynthEvent& e) {
    platform::services().input->post(e);
    if (e.kind == platform::SynthEvent::Kind::Keyboard) {
        if (e.keyDown)
            heldKeys_.insert(e.keyCode);
        else
            heldKeys_.erase(e.keyCode);
        return;
    }
    switch (e.type) {
    case 1:
    case 3:
        heldButtons_.insert((e.type - 1) / 2);
        break;
    case 2:
    case 4:
        heldButtons_.erase((e.type - 1) / 2);
        break;
    default:
        break;
    }
}

void MouseClickSender::releaseHeld() {
    if (heldKeys_.empty() && heldButtons_.empty())
        return;
    const auto buttons = std::exchange(heldButtons_, {});
    const auto keys = std::exchange(heldKeys_, {});
    auto& svc = platform::services();
    if (!svc.input)
        return;
    if (!buttons.empty() && svc.screens) {
        const platform::Point at = eventPoint(svc.screens->mouseLocation());
        for (const std::uint32_t b : buttons) {
            if (const auto e = svc.input->createMouseEvent(2 * b + 2, at, b))
                svc.input->post(*e);
        }
    }
    for (const std::uint16_t k : keys) {
        if (const auto e = svc.input->createKeyboardEvent(k, false))
            svc.input->post(*e);
    }
}

} // namespace player
