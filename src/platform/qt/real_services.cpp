#include "platform/qt/real_services.h"

#include "platform/qt/info_bundle.h"
#include "platform/qt/qt_alerts.h"
#include "platform/qt/qt_file_panels.h"
#include "platform/qt/qt_http_client.h"
#include "platform/qt/qt_screen_capture.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/real_event_monitors.h"
#include "platform/qt/screen_mapping.h"
#include "platform/qt/sqlite_stores.h"
#include "platform/qt/std_console.h"
#include "platform/qt/timerfd_scheduler.h"
#include "platform/x11/xtest_input_synth.h"

namespace platform {

struct RealServices::Impl {
    StdConsole console;
    NotificationCenter notifications;
    QtAlerts alerts;
    QtFilePanels panels;
    SqliteStores stores;
    Application app;
    TimerfdScheduler scheduler;
    x11::XTestInputSynth input{std::string{}, &logicalToRootPixels};
    QtScreens screens;
    RealEventMonitors monitors;
    QtScreenCapture capture;
    QtHttpClient http;
    QtWorkspace workspace;
    InfoBundle bundle;
};

RealServices::RealServices() : impl_(std::make_unique<Impl>()) {
    Services s;
    s.console = &impl_->console;
    s.notifications = &impl_->notifications;
    s.alerts = &impl_->alerts;
    s.panels = &impl_->panels;
    s.stores = &impl_->stores;
    s.app = &impl_->app;
    s.scheduler = &impl_->scheduler;
    s.input = &impl_->input;
    s.screens = &impl_->screens;
    s.monitors = &impl_->monitors;
    s.capture = &impl_->capture;
    s.http = &impl_->http;
    s.workspace = &impl_->workspace;
    s.bundle = &impl_->bundle;
    guard_ = std::make_unique<ScopedServices>(s);
}

RealServices::~RealServices() {
    // A player step still scheduled holds its player; dropping it now lets the player release
    // any key or button it holds while the input service is still installed.
    impl_->scheduler.cancelAll();
    guard_.reset();
    impl_.reset();
}

std::unique_ptr<RealServices> installRealServices() {
    return std::make_unique<RealServices>();
}

} // namespace platform
