#pragma once

// Display names of virtual key codes, for the recorder's key actions. Names are never stored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace player {

class KeyboardMap {
public:
    // The one instance the system uses; created on first use and never released.
    static const KeyboardMap& shared();

    KeyboardMap();
    virtual ~KeyboardMap() = default;

    // The name of key code k at position k, for k in 0..63.
    const std::vector<std::string>& keyArray() const { return keyArray_; }

    // Names of the few codes of 64 and above that have one.
    static std::optional<std::string> specialKeyName(std::uint16_t keyCode);

    // Never empty; "Unknow" for a code without a name.
    virtual std::string keyName(std::uint16_t keyCode) const;

private:
    std::vector<std::string> keyArray_;
};

} // namespace player
