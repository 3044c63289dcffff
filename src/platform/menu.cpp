#include "platform/menu.h"

namespace platform {

Menu::Menu(QObject* parent) : QObject(parent), menu_(new QMenu) {}

Menu::~Menu() {
    delete menu_.data();
}

void Menu::removeAllItems() {
    items_.clear();
}

void Menu::addItem(const QString& title, std::function<void()> action, const QString&) {
    items_.push_back({title, std::move(action)});
}

QStringList Menu::itemTitles() const {
    QStringList t;
    for (const auto& i : items_)
        t << i.title;
    return t;
}

void Menu::performItem(int index) {
    if (index < 0 || index >= numberOfItems())
        return;
    auto action = items_[static_cast<size_t>(index)].action; // the action may rebuild the menu
    if (action)
        action();
}

void Menu::prepareToOpen() {
    if (delegate_) {
        delegate_->numberOfItemsInMenu(*this);
        delegate_->menuNeedsUpdate(*this);
    }
}

void Menu::rebuildQMenu() {
    menu_->clear();
    for (int i = 0; i < numberOfItems(); ++i) {
        QAction* a = menu_->addAction(items_[static_cast<size_t>(i)].title);
        connect(a, &QAction::triggered, this, [this, i] { performItem(i); });
    }
}

void Menu::popup(const QPoint& globalPos) {
    prepareToOpen();
    if (items_.empty())
        return;
    rebuildQMenu();
    menu_->popup(globalPos);
}

} // namespace platform
