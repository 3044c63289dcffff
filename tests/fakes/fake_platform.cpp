#include "fakes/fake_platform.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace fakes {

// ---- scheduler -------------------------------------------------------------------------------

FakeScheduler::Id FakeScheduler::add(Entry e) {
    e.id = nextId_++;
    e.seq = seq_++;
    const Id id = e.id;
    entries_.emplace(id, std::move(e));
    return id;
}

FakeScheduler::Id FakeScheduler::after(double seconds, std::function<void()> fn) {
    const double late = lateness ? lateness() : 0.0;
    return add({0, now_ + std::max(seconds, 0.0) + late, 0, std::move(fn)});
}

FakeScheduler::Id FakeScheduler::at(double when, std::function<void()> fn) {
    const double late = lateness ? lateness() : 0.0;
    return add({0, std::max(when, now_) + late, 0, std::move(fn)});
}

FakeScheduler::Id FakeScheduler::every(double interval, bool firstNow, std::function<void()> fn) {
    interval = std::max(interval, 1e-9);
    Entry e{0, firstNow ? now_ : now_ + interval, 0, std::move(fn)};
    e.repeating = true;
    e.interval = interval;
    e.base = now_;
    e.k = firstNow ? 0 : 1;
    return add(std::move(e));
}

void FakeScheduler::invalidate(Id id) {
    entries_.erase(id);
}

bool FakeScheduler::isScheduled(Id id) const {
    return entries_.count(id) != 0;
}

void FakeScheduler::advance(double seconds) {
    const double target = now_ + std::max(seconds, 0.0);
    for (;;) {
        auto best = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.due > target + 1e-12)
                continue;
            if (best == entries_.end() || it->second.due < best->second.due ||
                (it->second.due == best->second.due && it->second.seq < best->second.seq))
                best = it;
        }
        if (best == entries_.end())
            break;
        now_ = std::max(now_, best->second.due);
        std::function<void()> fn;
        if (best->second.repeating) {
            Entry& e = best->second;
            ++e.k;
            e.due = e.base + static_cast<double>(e.k) * e.interval;
            e.seq = seq_++;
            fn = e.fn; // the entry may be invalidated while it runs
        } else {
            fn = std::move(best->second.fn);
            entries_.erase(best);
        }
        fn();
    }
    now_ = target;
}

// ---- input -----------------------------------------------------------------------------------

std::optional<platform::SynthEvent>
FakeInput::createMouseEvent(std::uint32_t type, platform::Point p, std::uint32_t button) {
    if (failCreateAt.count(createCalls++))
        return std::nullopt;
    platform::SynthEvent e;
    e.kind = platform::SynthEvent::Kind::Mouse;
    e.type = type;
    e.point = p;
    e.button = button;
    return e;
}

std::optional<platform::SynthEvent> FakeInput::createKeyboardEvent(std::uint16_t keyCode,
                                                                   bool keyDown) {
    if (failCreateAt.count(createCalls++))
        return std::nullopt;
    platform::SynthEvent e;
    e.kind = platform::SynthEvent::Kind::Keyboard;
    e.keyCode = keyCode;
    e.keyDown = keyDown;
    return e;
}

void FakeInput::post(const platform::SynthEvent& event) {
    posted.push_back({clock_.now(), event});
    if (event.kind == platform::SynthEvent::Kind::Keyboard) {
        if (event.keyDown)
            held.insert(event.keyCode);
        else
            held.erase(event.keyCode);
    }
}

std::string FakeInput::describe(const platform::SynthEvent& e) {
    char buf[160];
    if (e.kind == platform::SynthEvent::Kind::Keyboard) {
        std::snprintf(buf, sizeof buf, "key %u %s", unsigned(e.keyCode), e.keyDown ? "down" : "up");
        return buf;
    }
    std::string name;
    switch (e.type) {
    case platform::kLeftMouseDown:
    case platform::kRightMouseDown:
        name = "down";
        break;
    case platform::kLeftMouseUp:
    case platform::kRightMouseUp:
        name = "up";
        break;
    case platform::kMouseMoved:
        name = "move";
        break;
    case platform::kLeftMouseDragged:
    case platform::kRightMouseDragged:
        name = "drag";
        break;
    default:
        name = std::string("mouse").append(std::to_string(e.type));
    }
    char btn[16];
    if (e.button <= 1)
        std::snprintf(btn, sizeof btn, "%s", e.button == 0 ? "L" : "R");
    else
        std::snprintf(btn, sizeof btn, "B%u", unsigned(e.button));
    if (e.type == platform::kMouseMoved)
        std::snprintf(buf, sizeof buf, "%s @(%g,%g)", name.c_str(), e.point.x, e.point.y);
    else
        std::snprintf(buf, sizeof buf, "%s %s @(%g,%g)", name.c_str(), btn, e.point.x, e.point.y);
    return buf;
}

std::string FakeInput::transcript() const {
    std::string out;
    for (const auto& p : posted) {
        if (!out.empty())
            out += " | ";
        char t[32];
        std::snprintf(t, sizeof t, "t=%.3f ", p.time);
        out += t + describe(p.event);
    }
    return out;
}

// ---- monitors --------------------------------------------------------------------------------

std::optional<platform::MonitorToken>
FakeMonitors::addGlobalMonitor(std::uint64_t mask,
                               std::function<void(const platform::InputEvent&)> handler) {
    if (refuse)
        return std::nullopt;
    lastGlobalMask = mask;
    const auto t = next_++;
    mons_[t] = {true, mask, std::move(handler), {}};
    return t;
}

std::optional<platform::MonitorToken> FakeMonitors::addLocalMonitor(
    std::uint64_t mask, std::function<platform::InputEvent(const platform::InputEvent&)> handler) {
    if (refuse)
        return std::nullopt;
    const auto t = next_++;
    mons_[t] = {false, mask, {}, std::move(handler)};
    return t;
}

void FakeMonitors::removeMonitor(platform::MonitorToken token) {
    removed.push_back(token);
    mons_.erase(token);
}

void FakeMonitors::deliver(const platform::InputEvent& e) {
    const auto snapshot = mons_;
    for (const auto& [token, m] : snapshot) {
        if (m.global && platform::selectsEvent(m.mask, e.type) && mons_.count(token))
            m.g(e);
    }
}

platform::InputEvent FakeMonitors::deliverLocal(const platform::InputEvent& e) {
    platform::InputEvent out = e;
    const auto snapshot = mons_;
    for (const auto& [token, m] : snapshot) {
        if (!m.global && e.type < 64 && (m.mask >> e.type) & 1u && mons_.count(token))
            out = m.l(e);
    }
    return out;
}

std::size_t FakeMonitors::globalCount() const {
    return std::count_if(mons_.begin(), mons_.end(), [](auto& p) { return p.second.global; });
}

std::size_t FakeMonitors::localCount() const {
    return std::count_if(mons_.begin(), mons_.end(), [](auto& p) { return !p.second.global; });
}

// ---- alerts, panels, store -------------------------------------------------------------------

int FakeAlerts::runModal(const platform::Alert& alert) {
    modals.push_back(alert);
    if (whileModal)
        whileModal();
    if (modalAnswers.empty())
        return platform::AlertFirstButtonReturn;
    const int a = modalAnswers.front();
    modalAnswers.pop_front();
    return a;
}

void FakeAlerts::answerSheet(int response) {
    if (sheets.empty())
        return;
    auto c = sheets.back().completion;
    if (c)
        c(response);
}

void FakePanels::complete(int response, std::optional<std::string> path) {
    if (requests.empty())
        return;
    auto c = requests.back().completion;
    if (c)
        c(response, std::move(path));
}

bool FakeContext::save(platform::Error* error) {
    ++saveCalls;
    if (saveOk) {
        changes = false;
        return true;
    }
    if (error)
        *error = saveError;
    return false;
}

// ---- the whole set ---------------------------------------------------------------------------

FakePlatform::FakePlatform() {
    platform::Services s;
    s.scheduler = &scheduler;
    s.input = &input;
    s.screens = &screens;
    s.console = &console;
    s.monitors = &monitors;
    s.notifications = &notifications;
    s.alerts = &alerts;
    s.panels = &panels;
    s.bundle = &bundle;
    s.stores = &stores;
    s.http = &http;
    s.workspace = &workspace;
    s.app = &app;
    s.capture = &capture;
    app.overrideKeyWindow(nullptr);
    guard_ = std::make_unique<platform::ScopedServices>(s);
}

FakePlatform::~FakePlatform() = default;

} // namespace fakes
