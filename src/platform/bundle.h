#pragma once

#include <QVariantMap>

namespace platform {

class Bundle {
public:
    virtual ~Bundle() = default;
    // The application's information dictionary (may be empty).
    virtual QVariantMap infoDictionary() const = 0;
};

} // namespace platform
