#include "app/app_delegate.h"

#include "platform/services.h"

#include <QCoreApplication>
#include <QEvent>

namespace app {

namespace {

// The translation of the English text, or the text itself when there is none.
std::string localized(const char* text, const char* comment) {
    return QCoreApplication::translate("AppDelegate", text, comment).toStdString();
}

} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent), exitLoop([](int status) { QCoreApplication::exit(status); }) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::setHomeWindowController(HomeWindowController* controller) {
    if (controller == homeWindowController_.get())
        return;
    homeWindowController_.reset(controller);
}

void AppDelegate::applicationDidFinishLaunching() {
    // The launch starts the update check and does nothing else.
    if (updateCheck)
        updateCheck();
}

platform::PersistentContainer& AppDelegate::persistentContainer() {
    if (!persistentContainer_) {
        persistentContainer_ = platform::services().stores->makeContainer("Pointerforge");
        // A store that fails to load is logged and the application goes on: the store holds
        // nothing of ours, and ending the process here would lose the user's unsaved work.
        persistentContainer_->loadPersistentStores([](const std::optional<platform::Error>& e) {
            if (e)
                platform::services().console->log("Unresolved error " + e->description);
        });
    }
    return *persistentContainer_;
}

void AppDelegate::saveAction(QObject*) {
    platform::ManagedObjectContext& context = persistentContainer().viewContext();
    if (!context.commitEditing())
        platform::services().console->log(className() + " unable to commit editing before saving");
    if (context.hasChanges()) {
        platform::Error error;
        if (!context.save(&error))
            platform::services().alerts->presentError(error);
    }
}

int AppDelegate::applicationShouldTerminate() {
    auto& s = platform::services();
    platform::ManagedObjectContext& context = persistentContainer().viewContext();
    if (!context.commitEditing()) {
        s.console->log(className() + " unable to commit editing to terminate");
        return TerminateCancel;
    }
    if (!context.hasChanges())
        return TerminateNow;
    platform::Error error;
    if (context.save(&error))
        return TerminateNow;
    if (s.alerts->presentError(error))
        return TerminateCancel;

    platform::Alert alert;
    alert.messageText = localized("Could not save changes while quitting. Quit anyway?",
                                  "Quit without saves error question message");
    alert.informativeText = localized("Quitting now will lose any changes you have made since the "
                                      "last successful save",
                                      "Quit without saves error question info");
    alert.buttons.push_back(localized("Quit anyway", "Quit anyway button title"));
    alert.buttons.push_back(localized("Cancel", "Cancel button title"));
    const int answer = s.alerts->runModal(alert);
    return answer == platform::AlertSecondButtonReturn ? TerminateCancel : TerminateNow;
}

bool AppDelegate::terminate() {
    if (terminating_)
        return true;
    if (asking_) // a second request while the first one waits for the user
        return false;
    asking_ = true;
    const int reply = applicationShouldTerminate();
    asking_ = false;
    if (terminating_) // a quit signal ended the application while the question was open
        return true;
    if (reply != TerminateNow)
        return false;
    terminating_ = true;
    applicationWillTerminate();
    if (exitLoop)
        exitLoop(0);
    return true;
}

void AppDelegate::terminateOnSignal() {
    if (terminating_)
        return;
    auto& s = platform::services();
    platform::ManagedObjectContext& context = persistentContainer().viewContext();
    if (!context.commitEditing())
        s.console->log(className() + " unable to commit editing to terminate");
    if (context.hasChanges()) {
        platform::Error error;
        if (!context.save(&error))
            s.console->log(className() + " unable to save while quitting: " + error.description);
    }
    terminating_ = true;
    applicationWillTerminate();
    if (exitLoop)
        exitLoop(0);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && !terminating_) {
        terminate();
        return true; // terminate() has ended the loop itself, or the quit is cancelled
    }
    return QObject::eventFilter(watched, event);
}

std::string AppDelegate::className() const {
    std::string name = metaObject()->className();
    const auto pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

} // namespace app
