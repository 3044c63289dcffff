#include "platform/tab_view_controller.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabBarBase>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>

namespace platform {

namespace {

// Sets the bar's index without it counting as a request from the user.
struct SyncGuard {
    explicit SyncGuard(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~SyncGuard() { flag_ = saved_; }
    bool& flag_;
    bool saved_;
};

} // namespace

TabViewController::TabViewController(QObject* parent) : ViewController(parent) {}

TabViewController::~TabViewController() {
    if (tabBar_)
        tabBar_->removeEventFilter(this);
}

void TabViewController::addTabViewItem(ViewController* vc, const QString& label) {
    if (vc)
        vc->setParent(this);
    items_.push_back(std::make_unique<TabViewItem>(vc, label));
    pages_.emplace_back();
    if (tabBar_) {
        SyncGuard g(syncing_);
        tabBar_->addTab(label);
    }
    if (selected_ < 0) {
        selected_ = 0;
        if (stack_)
            showIndex(0);
    }
    if (tabBar_) {
        SyncGuard g(syncing_);
        tabBar_->setCurrentIndex(selected_);
    }
}

std::vector<TabViewItem*> TabViewController::tabViewItems() const {
    std::vector<TabViewItem*> out;
    out.reserve(items_.size());
    for (const auto& i : items_)
        out.push_back(i.get());
    return out;
}

bool TabViewController::tabViewShouldSelectTabViewItem(TabViewItem*) {
    return true;
}

bool TabViewController::selectTabViewItemAtIndex(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return false;
    if (index == selected_)
        return true;
    if (!tabViewShouldSelectTabViewItem(items_[static_cast<size_t>(index)].get()))
        return false;
    selected_ = index;
    if (tabBar_) {
        SyncGuard g(syncing_);
        tabBar_->setCurrentIndex(index);
    }
    if (stack_)
        showIndex(index);
    return true;
}

QWidget* TabViewController::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabBar_ = new QTabBar(view);
    tabBar_->setExpanding(false);
    tabBar_->setDrawBase(true);
    stack_ = new QStackedWidget(view);
    layout->addWidget(tabBar_, 0, Qt::AlignHCenter);
    layout->addWidget(stack_, 1);
    {
        SyncGuard g(syncing_);
        for (const auto& item : items_)
            tabBar_->addTab(item->label());
        if (selected_ >= 0)
            tabBar_->setCurrentIndex(selected_);
    }
    // The bar changes its index itself on clicks, keys and the wheel; those are caught in the
    // filter before the bar sees them, so the question comes before anything is drawn.
    tabBar_->installEventFilter(this);
    connect(tabBar_.data(), &QTabBar::currentChanged, this,
            [this](int i) { tabBarCurrentChanged(i); });
    const auto cycle = [this, view](const QKeySequence& keys, int step) {
        auto* s = new QShortcut(keys, view);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, step] {
            const int target = neighbourIndex(step, true);
            if (target >= 0)
                selectTabViewItemAtIndex(target);
        });
    };
    cycle(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    cycle(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    cycle(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    if (selected_ >= 0)
        showIndex(selected_);
    return view;
}

void TabViewController::showIndex(int index) {
    if (!stack_ || index < 0 || index >= static_cast<int>(items_.size()))
        return;
    auto& page = pages_[static_cast<size_t>(index)];
    if (!page) {
        ViewController* vc = items_[static_cast<size_t>(index)]->viewController();
        page = vc ? vc->view() : new QWidget;
    }
    if (stack_->indexOf(page) < 0)
        stack_->addWidget(page);
    stack_->setCurrentWidget(page);
}

int TabViewController::neighbourIndex(int step, bool wrap) const {
    if (!tabBar_)
        return -1;
    const int n = static_cast<int>(items_.size());
    int i = selected_;
    for (int pass = 1; pass < n; ++pass) {
        i += step;
        if (i < 0 || i >= n) {
            if (!wrap)
                return -1;
            i = (i + n) % n;
        }
        if (tabBar_->isTabEnabled(i))
            return i;
    }
    return -1;
}

void TabViewController::tabBarCurrentChanged(int index) {
    // Only a change that did not pass through the filter gets here (for instance one made by
    // accessibility): ask now, and put the bar back before it repaints when refused.
    if (syncing_ || index == selected_ || index < 0)
        return;
    if (index < static_cast<int>(items_.size()) &&
        tabViewShouldSelectTabViewItem(items_[static_cast<size_t>(index)].get())) {
        selected_ = index;
        showIndex(index);
        return;
    }
    SyncGuard g(syncing_);
    tabBar_->setCurrentIndex(selected_);
}

bool TabViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != tabBar_.data() || !tabBar_)
        return ViewController::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            break;
        const int index = tabBar_->tabAt(e->position().toPoint());
        if (index < 0 || index == selected_ || !tabBar_->isTabEnabled(index))
            break;
        // The style decides whether a press or a release selects; the other events on a tab that
        // is not the current one are swallowed so the bar never changes on its own.
        QStyleOptionTabBarBase opt;
        opt.initFrom(tabBar_);
        const int selectType =
            tabBar_->style()->styleHint(QStyle::SH_TabBar_SelectMouseType, &opt, tabBar_);
        if (event->type() == selectType)
            selectTabViewItemAtIndex(index);
        return true;
    }
    case QEvent::Wheel: {
        if (!tabBar_->style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling, nullptr, tabBar_))
            break;
        auto* e = static_cast<QWheelEvent*>(event);
        const QPoint d = e->angleDelta();
        const int delta = std::abs(d.y()) > std::abs(d.x()) ? d.y() : d.x();
        if (delta != 0) {
            const int target = neighbourIndex(delta > 0 ? -1 : 1, false);
            if (target >= 0)
                selectTabViewItemAtIndex(target);
        }
        return true;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right)
            break;
        const Qt::Key back = tabBar_->isRightToLeft() ? Qt::Key_Right : Qt::Key_Left;
        const int target = neighbourIndex(e->key() == back ? -1 : 1, false);
        if (target >= 0)
            selectTabViewItemAtIndex(target);
        return true;
    }
    default:
        break;
    }
    return ViewController::eventFilter(watched, event);
}

} // namespace platform
