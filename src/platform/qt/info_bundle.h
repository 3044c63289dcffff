#pragma once

#include "platform/bundle.h"

namespace platform {

// The application's information dictionary, read from the Info.plist resource that the build
// fills in (CFBundleVersion is the build date, yyyyMMdd).
class InfoBundle : public Bundle {
public:
    InfoBundle();

    QVariantMap infoDictionary() const override { return info_; }

    static constexpr const char* resourcePath = ":/pointerforge/Info.plist";

private:
    QVariantMap info_;
};

} // namespace platform
