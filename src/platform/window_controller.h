#pragma once

#include "platform/view_controller.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

// Owns a top-level window and its content controller. The window is made on first use
// (`loadWindow`, then `windowDidLoad`).
class WindowController : public QObject {
    Q_OBJECT
public:
    explicit WindowController(QObject* parent = nullptr);
    ~WindowController() override;

    QWidget* window();
    bool isWindowLoaded() const { return !window_.isNull(); }

    ViewController* contentViewController() const { return content_; }
    // Takes ownership; the content's view fills the window.
    void setContentViewController(ViewController* content);

    std::function<QWidget*(WindowController&)> windowLoader;

    virtual void windowDidLoad() {}

    void showWindow();
    void close();
    void makeKeyAndOrderFront();
    void center();

    // When set, closing the window destroys the window and this controller (with its content)
    // on a later pass of the loop: no one else holds them.
    void setReleasedWhenClosed(bool released) { releasedWhenClosed_ = released; }
    bool isReleasedWhenClosed() const { return releasedWhenClosed_; }

protected:
    virtual QWidget* loadWindow();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    ViewController* content_ = nullptr;
    bool releasedWhenClosed_ = false;
};

} // namespace platform
