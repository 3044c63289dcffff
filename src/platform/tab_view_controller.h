#pragma once

#include "platform/view_controller.h"

#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QTabBar>

#include <memory>
#include <vector>

namespace platform {

class TabViewItem {
public:
    TabViewItem(ViewController* vc, QString label)
        : viewController_(vc), label_(std::move(label)) {}
    ViewController* viewController() const { return viewController_; }
    const QString& label() const { return label_; }

private:
    ViewController* viewController_;
    QString label_;
};

// A tab bar over the views of its items. Every change of tab, by mouse, keyboard or code, first
// asks `tabViewShouldSelectTabViewItem`; a refused change shows and changes nothing. An item's
// view is loaded the first time its tab is shown.
class TabViewController : public ViewController {
    Q_OBJECT
public:
    explicit TabViewController(QObject* parent = nullptr);
    ~TabViewController() override;

    // Takes ownership of `vc`.
    void addTabViewItem(ViewController* vc, const QString& label);
    std::vector<TabViewItem*> tabViewItems() const;
    int selectedTabViewItemIndex() const { return selected_; }
    // Asks first; answers whether the tab changed (or was already selected).
    bool selectTabViewItemAtIndex(int index);

    // The tab view's question before a switch; a null item may be asked.
    virtual bool tabViewShouldSelectTabViewItem(TabViewItem* item);

    // Null until the view is loaded.
    QTabBar* tabBar() const { return tabBar_; }

protected:
    QWidget* loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showIndex(int index);
    // The next enabled tab from the selected one in direction `step`, or -1.
    int neighbourIndex(int step, bool wrap) const;
    void tabBarCurrentChanged(int index);
    std::vector<std::unique_ptr<TabViewItem>> items_;
    std::vector<QPointer<QWidget>> pages_; // each item's view once shown
    int selected_ = -1;
    bool syncing_ = false; // our own change of the bar's index
    QPointer<QTabBar> tabBar_;
    QPointer<QStackedWidget> stack_;
};

} // namespace platform
