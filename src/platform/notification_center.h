#pragma once

#include <QObject>
#include <QPointer>

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct Notification {
    std::string name;
    std::any object;
};

// Named, synchronous messages. Observers are held weakly: an observer's registrations end with
// its QObject.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    void addObserver(QObject* observer, const std::string& name, Handler handler);
    void removeObserver(QObject* observer);
    // Delivers to every live observer of `name`, in registration order, before it returns.
    void post(const std::string& name, std::any object = {});

private:
    struct Entry {
        QPointer<QObject> observer;
        std::string name;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

} // namespace platform
