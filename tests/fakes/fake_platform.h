#pragma once

// A fake platform for tests: a virtual clock, an input transcript, settable screens, captured
// console lines, monitors fed by hand, scripted alerts, panels, stores and HTTP.

#include "platform/services.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fakes {

class FakeScheduler : public platform::Scheduler {
public:
    double now() const override { return now_; }
    Id after(double seconds, std::function<void()> fn) override;
    Id at(double when, std::function<void()> fn) override;
    Id every(double interval, bool firstNow, std::function<void()> fn) override;
    void invalidate(Id id) override;
    bool isScheduled(Id id) const override;

    // Moves the virtual clock forward, firing what falls due in order of due time (then of
    // scheduling), including what those firings schedule inside the window.
    void advance(double seconds);
    // Fires what is due now (the "next pass of the loop").
    void runPending() { advance(0); }
    std::size_t pendingCount() const { return entries_.size(); }

    // When set, each one-shot fires this many seconds after its due time (a busy loop).
    std::function<double()> lateness;

private:
    struct Entry {
        Id id;
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
        bool repeating = false;
        double interval = 0;
        double base = 0;
        std::uint64_t k = 0;
    };
    Id add(Entry e);
    double now_ = 0;
    Id nextId_ = 1;
    std::uint64_t seq_ = 0;
    std::map<Id, Entry> entries_;
};

struct PostedEvent {
    double time;
    platform::SynthEvent event;
};

class FakeInput : public platform::InputSynth {
public:
    explicit FakeInput(const platform::Scheduler& clock) : clock_(clock) {}
    std::optional<platform::SynthEvent> createMouseEvent(std::uint32_t type, platform::Point p,
                                                         std::uint32_t button) override;
    std::optional<platform::SynthEvent> createKeyboardEvent(std::uint16_t keyCode,
                                                            bool keyDown) override;
    void post(const platform::SynthEvent& event) override;
    bool isKeyHeld(std::uint16_t keyCode) const override { return held.count(keyCode) != 0; }

    // "t=0.250 down L @(100,800) | t=0.250 up L @(100,800)"
    std::string transcript() const;
    static std::string describe(const platform::SynthEvent& e);
    void clear() { posted.clear(); }

    std::vector<PostedEvent> posted;
    std::set<std::uint16_t> held;
    // When set, creating the n-th event (0-based count of create calls) fails.
    std::set<int> failCreateAt;
    int createCalls = 0;

private:
    const platform::Scheduler& clock_;
};

class FakeScreens : public platform::Screens {
public:
    std::optional<platform::Rect> mainFrame() const override { return frame; }
    std::optional<platform::Rect> mainVisibleFrame() const override { return visibleFrame; }
    platform::Point mouseLocation() const override { return mouse; }

    std::optional<platform::Rect> frame = platform::Rect{0, 0, 1440, 900};
    std::optional<platform::Rect> visibleFrame = platform::Rect{0, 0, 1440, 875};
    platform::Point mouse{0, 0};
};

class FakeConsole : public platform::Console {
public:
    void line(const std::string& text) override { lines.push_back(text); }
    void log(const std::string& text) override { logs.push_back(text); }
    std::vector<std::string> lines;
    std::vector<std::string> logs;
};

class FakeMonitors : public platform::EventMonitors {
public:
    std::optional<platform::MonitorToken>
    addGlobalMonitor(std::uint64_t mask,
                     std::function<void(const platform::InputEvent&)> handler) override;
    std::optional<platform::MonitorToken> addLocalMonitor(
        std::uint64_t mask,
        std::function<platform::InputEvent(const platform::InputEvent&)> handler) override;
    void removeMonitor(platform::MonitorToken token) override;

    // Feeds an event to the global monitors whose mask selects its type.
    void deliver(const platform::InputEvent& e);
    // A key down (10) and, unless told otherwise, a modifier change (12) are presses.
    void deliver(std::uint32_t type, std::uint16_t keyCode = 0) {
        deliver({type, keyCode, type == 10 || type == 12});
    }
    void deliver(std::uint32_t type, std::uint16_t keyCode, bool keyDown) {
        deliver({type, keyCode, keyDown});
    }
    // Feeds an event to the local monitors; returns what the last one handed on.
    platform::InputEvent deliverLocal(const platform::InputEvent& e);

    std::size_t globalCount() const;
    std::size_t localCount() const;
    std::optional<std::uint64_t> lastGlobalMask;
    bool refuse = false; // give no token
    std::vector<platform::MonitorToken> removed;

private:
    struct Mon {
        bool global;
        std::uint64_t mask;
        std::function<void(const platform::InputEvent&)> g;
        std::function<platform::InputEvent(const platform::InputEvent&)> l;
    };
    platform::MonitorToken next_ = 1;
    std::map<platform::MonitorToken, Mon> mons_;
};

class FakeAlerts : public platform::Alerts {
public:
    struct Sheet {
        QWidget* window;
        platform::Alert alert;
        std::function<void(int)> completion;
    };
    void beginSheet(QWidget* window, const platform::Alert& alert,
                    std::function<void(int)> completion) override {
        sheets.push_back({window, alert, std::move(completion)});
    }
    int runModal(const platform::Alert& alert) override;
    bool presentError(const platform::Error& error) override {
        presentedErrors.push_back(error);
        return presentErrorRecovers;
    }
    // Answers the latest sheet.
    void answerSheet(int response);

    std::vector<Sheet> sheets;
    std::vector<platform::Alert> modals;
    std::deque<int> modalAnswers; // default 1000 when empty
    // Runs inside runModal, as the events its nested loop handles would.
    std::function<void()> whileModal;
    std::vector<platform::Error> presentedErrors;
    bool presentErrorRecovers = false;
};

class FakePanels : public platform::FilePanels {
public:
    struct Request {
        bool open;
        QWidget* window;
        platform::OpenPanelOptions openOptions;
        platform::SavePanelOptions saveOptions;
        platform::PanelCompletion completion;
    };
    void beginOpenSheet(QWidget* window, const platform::OpenPanelOptions& o,
                        platform::PanelCompletion c) override {
        requests.push_back(Request{true, window, o, platform::SavePanelOptions{}, std::move(c)});
    }
    void beginSaveSheet(QWidget* window, const platform::SavePanelOptions& o,
                        platform::PanelCompletion c) override {
        requests.push_back(Request{false, window, platform::OpenPanelOptions{}, o, std::move(c)});
    }
    // Closes the latest panel.
    void complete(int response, std::optional<std::string> path);
    std::vector<Request> requests;
};

class FakeContext : public platform::ManagedObjectContext {
public:
    bool commitEditing() override {
        ++commitCalls;
        return commitOk;
    }
    bool hasChanges() const override { return changes; }
    bool save(platform::Error* error) override;
    bool commitOk = true;
    bool changes = false;
    bool saveOk = true;
    platform::Error saveError{"The store could not be saved.", "save failed"};
    int commitCalls = 0;
    int saveCalls = 0;
};

class FakeContainer : public platform::PersistentContainer {
public:
    explicit FakeContainer(std::shared_ptr<FakeContext> ctx, std::optional<platform::Error> err)
        : ctx_(std::move(ctx)), err_(std::move(err)) {}
    void loadPersistentStores(
        std::function<void(const std::optional<platform::Error>&)> handler) override {
        handler(err_);
    }
    platform::ManagedObjectContext& viewContext() override { return *ctx_; }

private:
    std::shared_ptr<FakeContext> ctx_;
    std::optional<platform::Error> err_;
};

class FakeStores : public platform::PersistentStores {
public:
    std::unique_ptr<platform::PersistentContainer> makeContainer(const std::string& name) override {
        created.push_back(name);
        return std::make_unique<FakeContainer>(context, loadError);
    }
    std::shared_ptr<FakeContext> context = std::make_shared<FakeContext>();
    std::optional<platform::Error> loadError;
    std::vector<std::string> created;
};

class FakeHttp : public platform::HttpClient {
public:
    struct Request {
        QUrl url;
        std::map<QString, QString> parameters;
        std::function<void(const platform::HttpResponse&)> completion;
    };
    void get(const QUrl& url, const std::map<QString, QString>& parameters,
             std::function<void(const platform::HttpResponse&)> completion) override {
        requests.push_back({url, parameters, std::move(completion)});
    }
    std::vector<Request> requests;
};

class FakeWorkspace : public platform::Workspace {
public:
    bool openURL(const QUrl& url) override {
        opened.push_back(url);
        return opens;
    }
    void exitProcess(int status) override { exitStatus = status; }
    std::vector<QUrl> opened;
    bool opens = true; // what openURL answers
    std::optional<int> exitStatus;
};

class FakeBundle : public platform::Bundle {
public:
    QVariantMap infoDictionary() const override { return info; }
    QVariantMap info;
};

class FakeCapture : public platform::ScreenCapture {
public:
    std::optional<QImage> captureAll() override {
        ++calls;
        if (onCapture)
            onCapture();
        return image;
    }
    std::optional<QImage> image = QImage(64, 48, QImage::Format_RGB32);
    int calls = 0;
    std::function<void()> onCapture; // runs inside each capture
};

// Every fake, installed for the object's lifetime.
struct FakePlatform {
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeScheduler scheduler;
    FakeInput input{scheduler};
    FakeScreens screens;
    FakeConsole console;
    FakeMonitors monitors;
    platform::NotificationCenter notifications;
    FakeAlerts alerts;
    FakePanels panels;
    FakeBundle bundle;
    FakeStores stores;
    FakeHttp http;
    FakeWorkspace workspace;
    platform::Application app;
    FakeCapture capture;

private:
    std::unique_ptr<platform::ScopedServices> guard_;
};

} // namespace fakes
