#pragma once

#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace platform {

class WindowController;
class Storyboard;

// What lower layers may ask of the application's delegate without knowing its class.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // The main window's controller, when the delegate keeps one.
    virtual WindowController* homeWindowController() const { return nullptr; }
};

// The application object: its delegate, its main storyboard, the key window and the menu bar.
class Application {
public:
    ApplicationDelegate* delegate() const { return delegate_; }
    void setDelegate(ApplicationDelegate* d) { delegate_ = d; }

    Storyboard* mainStoryboard() const { return storyboard_; }
    void setMainStoryboard(Storyboard* s) { storyboard_ = s; }

    // The active window of this application, or null. Tests may pin it.
    QWidget* keyWindow() const;
    void overrideKeyWindow(QWidget* w) {
        keyWindowOverride_ = w;
        keyWindowOverridden_ = true;
    }

    // Hiding the menu bar hides the main window's own menu bar.
    void setMenuBar(QMenuBar* bar) { menuBar_ = bar; }
    void setMenuBarVisible(bool visible);
    bool isMenuBarVisible() const { return menuBarVisible_; }

private:
    ApplicationDelegate* delegate_ = nullptr;
    Storyboard* storyboard_ = nullptr;
    QPointer<QWidget> keyWindowOverride_;
    bool keyWindowOverridden_ = false;
    QPointer<QMenuBar> menuBar_;
    bool menuBarVisible_ = true;
};

} // namespace platform
