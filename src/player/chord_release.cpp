#include "player/chord_release.h"

#include "platform/services.h"

#include <array>
#include <cstdint>
#include <memory>

namespace player {

namespace {

constexpr std::array<std::uint16_t, 4> kChordKeys{54, 55, 58, 61};
constexpr double kPollInterval = 0.01;
constexpr double kMaxWait = 2.0;

bool anyChordKeyHeld() {
    const auto* input = platform::services().input;
    for (const auto k : kChordKeys) {
        if (input->isKeyHeld(k))
            return true;
    }
    return false;
}

struct Wait {
    std::function<void()> then;
    double deadline;
};

void check(std::shared_ptr<Wait> w) {
    auto& scheduler = *platform::services().scheduler;
    // A hair of tolerance so summed poll intervals do not cost one more poll at the limit.
    if (!anyChordKeyHeld() || scheduler.now() >= w->deadline - 1e-9) {
        const auto then = std::move(w->then);
        if (then)
            then();
        return;
    }
    scheduler.after(kPollInterval, [w] { check(w); });
}

} // namespace

void whenChordKeysReleased(std::function<void()> then) {
    auto& scheduler = *platform::services().scheduler;
    auto w = std::make_shared<Wait>(Wait{std::move(then), scheduler.now() + kMaxWait});
    scheduler.after(0, [w] { check(w); });
}

} // namespace player
