#pragma once

#include "platform/unique_fd.h"

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main loop. The handler only writes the
// signal's number to a pipe; a notifier on the main thread reads it and calls `onSignal`, so all
// the work (stopping players, saving, ending the loop) happens in ordinary code. One instance at
// a time; the default actions come back when it goes.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Whether the handlers are installed.
    bool isActive() const { return notifier_ != nullptr; }

private:
    void drain();

    std::function<void(int)> onSignal_;
    UniqueFd read_;
    UniqueFd write_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace platform
