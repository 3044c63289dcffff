#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace platform {

class Menu;

class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    virtual int numberOfItemsInMenu(Menu& menu) = 0;
    // Called each time the menu is about to open.
    virtual void menuNeedsUpdate(Menu& menu) = 0;
};

// A context menu whose delegate rebuilds it each time it is about to open.
class Menu : public QObject {
    Q_OBJECT
public:
    explicit Menu(QObject* parent = nullptr);
    ~Menu() override;

    void setDelegate(MenuDelegate* d) { delegate_ = d; }
    MenuDelegate* delegate() const { return delegate_; }

    void removeAllItems();
    void addItem(const QString& title, std::function<void()> action,
                 const QString& keyEquivalent = {});
    int numberOfItems() const { return static_cast<int>(items_.size()); }
    QStringList itemTitles() const;
    // Runs item `index`'s action, as choosing it does.
    void performItem(int index);

    // Asks the delegate to rebuild; `popup` does it before it shows the menu.
    void prepareToOpen();
    void popup(const QPoint& globalPos);
    QMenu* qmenu() { return menu_; }

private:
    struct Item {
        QString title;
        std::function<void()> action;
    };
    void rebuildQMenu();
    MenuDelegate* delegate_ = nullptr;
    std::vector<Item> items_;
    QPointer<QMenu> menu_;
};

} // namespace platform
