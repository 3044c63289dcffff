#include "platform/notification_center.h"

#include <algorithm>

namespace platform {

void NotificationCenter::addObserver(QObject* observer, const std::string& name, Handler handler) {
    entries_.push_back({QPointer<QObject>(observer), name, std::move(handler)});
}

void NotificationCenter::removeObserver(QObject* observer) {
    std::erase_if(entries_, [observer](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::post(const std::string& name, std::any object) {
    std::erase_if(entries_, [](const Entry& e) { return e.observer.isNull(); });
    const Notification note{name, std::move(object)};
    // Handlers may add or remove observers while we deliver: work on a snapshot.
    const auto snapshot = entries_;
    for (const auto& e : snapshot) {
        if (e.name == name && !e.observer.isNull())
            e.handler(note);
    }
}

} // namespace platform
