#pragma once

#include "app/update/api.h"

#include <cstdint>

namespace app {

inline constexpr const char* updateAlertMessage =
    "New version found! Please go to the official website to download the new version.";

// Shown, with the page's address as its informative text, when the desktop could not open it.
inline constexpr const char* openFailedMessage = "The download page could not be opened.";

// The reply handler of the launch's check: offers the download page on the key window when the
// reply calls for an update. Every failure is silent.
void handleUpdateResponse(const std::optional<QJsonValue>& value,
                          const std::optional<QUrl>& address,
                          const std::optional<std::string>& error);

// The alert's completion: "Open link" opens the page (or, when that fails, shows its address);
// in a forced update the process then ends.
void updateAlertDidEnd(int response, const std::optional<QString>& newverpage,
                       std::int64_t forceupdate);

// The launch's check: action "check_update.php", replies to handleUpdateResponse.
void startUpdateCheck();

} // namespace app
