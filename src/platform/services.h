#pragma once

#include "platform/alerts.h"
#include "platform/application.h"
#include "platform/bundle.h"
#include "platform/console.h"
#include "platform/event_monitors.h"
#include "platform/file_panels.h"
#include "platform/http_client.h"
#include "platform/input_synth.h"
#include "platform/notification_center.h"
#include "platform/persistent_store.h"
#include "platform/scheduler.h"
#include "platform/screen_capture.h"
#include "platform/screens.h"

namespace platform {

// The platform as the rest of the system reaches it. Controllers never construct a service;
// the app installs the real ones at start-up and tests install fakes with ScopedServices.
struct Services {
    Scheduler* scheduler = nullptr;
    InputSynth* input = nullptr;
    Screens* screens = nullptr;
    Console* console = nullptr;
    EventMonitors* monitors = nullptr;
    NotificationCenter* notifications = nullptr;
    Alerts* alerts = nullptr;
    FilePanels* panels = nullptr;
    Bundle* bundle = nullptr;
    PersistentStores* stores = nullptr;
    HttpClient* http = nullptr;
    Workspace* workspace = nullptr;
    Application* app = nullptr;
    ScreenCapture* capture = nullptr;
};

Services& services();

// Installs a set of services for its lifetime and restores the previous set afterwards.
class ScopedServices {
public:
    explicit ScopedServices(const Services& s);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services saved_;
};

} // namespace platform
