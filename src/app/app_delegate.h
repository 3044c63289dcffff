#pragma once

#include "app/home_window_controller.h"
#include "platform/application.h"
#include "platform/persistent_store.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace app {

// The application's terminate replies.
inline constexpr int TerminateCancel = 0;
inline constexpr int TerminateNow = 1;

// The application's delegate: launch, the persistent-store container, Save and the quit request.
class AppDelegate : public QObject, public platform::ApplicationDelegate {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The main window's controller, owned from the moment its window has loaded.
    HomeWindowController* homeWindowController() const override {
        return homeWindowController_.get();
    }
    // Takes ownership, releasing any earlier controller.
    void setHomeWindowController(HomeWindowController* controller);

    virtual void applicationDidFinishLaunching();
    virtual void applicationWillTerminate() {}
    virtual void applicationWillBecomeActive() {}
    virtual void applicationWillResignActive() {}

    // Created, with its stores loaded, on first use: the first Save or the quit request.
    platform::PersistentContainer& persistentContainer();
    bool hasPersistentContainer() const { return persistentContainer_ != nullptr; }

    // Sent by the menu's Save; the sender is ignored.
    void saveAction(QObject* sender = nullptr);
    // TerminateCancel or TerminateNow.
    virtual int applicationShouldTerminate();

    // The terminate sequence behind Quit, Ctrl+Q, the main window's close and a quit from the
    // system: asks applicationShouldTerminate and, on TerminateNow, ends the main loop.
    // Answers whether the application is ending.
    bool terminate();
    bool isTerminating() const { return terminating_; }

    // The terminate sequence for a quit signal (SIGTERM, SIGINT, SIGHUP), delivered on the main
    // loop. The signal is the answer: nothing is asked, but the context is committed and saved
    // as the quit request does, and a failure is logged instead of shown. Then the main loop
    // ends with status 0, and the application's teardown stops every player and releases what
    // it holds.
    void terminateOnSignal();

    // Started once by applicationDidFinishLaunching.
    std::function<void()> updateCheck;
    // Ends the main loop with the status; QCoreApplication::exit unless replaced.
    std::function<void(int status)> exitLoop;

protected:
    // Installed on the application: its Quit event goes through terminate().
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The run-time class's name without its namespace, as log lines carry it.
    std::string className() const;

    std::unique_ptr<HomeWindowController> homeWindowController_;
    std::unique_ptr<platform::PersistentContainer> persistentContainer_;
    bool terminating_ = false;
    bool asking_ = false;
};

} // namespace app
