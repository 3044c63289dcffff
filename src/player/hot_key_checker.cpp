#include "player/hot_key_checker.h"

namespace player {

namespace {
using platform::kFlagsChanged;
using platform::kKeyDown;
using platform::kKeyUp;
constexpr std::uint16_t kCommand = 55;
constexpr std::uint16_t kOption = 58;
constexpr std::uint16_t kS = 1;
constexpr std::uint16_t kP = 35;
} // namespace

HotKeyChecker& HotKeyChecker::shared() {
    static HotKeyChecker* const instance = new HotKeyChecker;
    return *instance;
}

void HotKeyChecker::checkHotKey(const platform::InputEvent& event,
                                std::function<void(bool)> completion) {
    // The type first: other events (mouse ups) carry no key code.
    if (event.type != kKeyDown && event.type != kKeyUp && event.type != kFlagsChanged)
        return;
    if (event.type == kFlagsChanged) {
        // Press and release look alike here; only which modifier changed counts.
        if (event.keyCode == kCommand) {
            keyArray_ = {kCommand};
        } else if (event.keyCode == kOption) {
            if (keyArray_.size() == 1)
                keyArray_.push_back(kOption);
            else
                keyArray_.clear();
        }
    }
    if (event.type != kKeyDown)
        return;
    const bool armed = keyArray_.size() == 2;
    if (armed && completion) {
        if (event.keyCode == kS)
            completion(false);
        else if (event.keyCode == kP)
            completion(true);
    }
    keyArray_.clear();
}

} // namespace player
