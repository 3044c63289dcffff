#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

// Owns a view that is made on first use (`loadView`, then `viewDidLoad`). `viewWillAppear` and
// `viewWillDisappear` follow the view being shown and hidden (a tab coming to the front or
// leaving it, its window opening or closing).
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QWidget* view();
    bool isViewLoaded() const { return !view_.isNull(); }
    // The window that holds the view, or null when the view is in none (or not loaded).
    QWidget* viewWindow() const;

    // How the view is made; the storyboard sets it to build the scene's form and connect the
    // outlets and actions. Without one, a plain widget.
    std::function<QWidget*(ViewController&)> viewLoader;

    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewWillDisappear() {}

protected:
    virtual QWidget* loadView();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> view_;
    bool appeared_ = false;
};

} // namespace platform
