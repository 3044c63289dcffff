#include "autoclick/auto_click_view_controller.h"

#include "autoclick/choose_point_view_controller.h"
#include "autoclick/choose_point_window_controller.h"
#include "autoclick/only_integer_value_formatter.h"
#include "platform/services.h"
#include "platform/storyboard.h"
#include "player/chord_release.h"
#include "player/hot_key_checker.h"
#include "player/text_rules.h"

#include <QCheckBox>
#include <QPixmap>

#include <charconv>
#include <string>
#include <utility>

namespace autoclick {

namespace {

constexpr std::uint64_t kHotKeyMask = platform::kHotKeyEventMask;

const char* const kDelayAlert =
    "The total click time should be less than the execution time interval";

// A tristate check box in its mixed state counts as off.
bool isOn(const QAbstractButton* b) {
    if (!b)
        return false;
    if (const auto* box = qobject_cast<const QCheckBox*>(b))
        return box->checkState() == Qt::Checked;
    return b->isChecked();
}

void setOff(QAbstractButton* b) {
    if (b)
        b->setChecked(false);
}

void setEnabled(QWidget* w, bool enabled) {
    if (w)
        w->setEnabled(enabled);
}

int selectedIndex(const QComboBox* box) {
    return box ? box->currentIndex() : -1;
}

QString formatFixed2(double v) {
    return QString::fromStdString(player::formatFixed2(v));
}

std::string className(const QMetaObject& mo) {
    const std::string full = mo.className();
    const auto colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

} // namespace

AutoClickViewController::AutoClickViewController(QObject* parent)
    : platform::ViewController(parent), mouseClickSender(player::MouseClickSender::create()) {}

AutoClickViewController::~AutoClickViewController() {
    auto& svc = platform::services();
    if (svc.scheduler) {
        svc.scheduler->invalidate(repeatTimer);
        if (durationTimer)
            svc.scheduler->invalidate(*durationTimer);
    }
    // The table may outlive us (its view belongs to the window).
    if (tableView && tableView->dataSource() == this)
        tableView->setDataSource(nullptr);
    // A monitor left behind could never reach us again; do not leave it running.
    if (monitorInstalled_ && observer && svc.monitors)
        svc.monitors->removeMonitor(*observer);
    if (svc.console)
        svc.console->line(className(staticMetaObject) + " de init");
}

// ---- controls ------------------------------------------------------------------------------

void AutoClickViewController::setupView() {
    for (int n = 0; n <= 100; ++n) {
        const QString title = QString::number(n);
        for (QComboBox* box :
             {hoursButton.data(), minsButton.data(), secButton.data(), mSecButton.data()}) {
            if (box)
                box->addItem(title);
        }
    }
    if (hoursButton)
        hoursButton->setCurrentIndex(0);
    if (minsButton)
        minsButton->setCurrentIndex(0);
    if (secButton)
        secButton->setCurrentIndex(1);
    if (mSecButton)
        mSecButton->setCurrentIndex(0);

    if (textFieldTimes)
        textFieldTimes->setValidator(new OnlyIntegerValueFormatter(textFieldTimes));
    if (textFieldMins)
        textFieldMins->setValidator(new OnlyIntegerValueFormatter(textFieldMins));

    if (auto* nc = platform::services().notifications) {
        nc->addObserver(this, PickPointNotificationName,
                        [this](const platform::Notification& n) { updatePoint(n); });
    }

    if (tableView) {
        tableView->setTableDelegate(this);
        tableView->setDataSource(this);
        auto* menu = new platform::Menu(this);
        menu->setDelegate(this);
        tableView->setMenu(menu);
    }

    mouseClickSender->setDelegate(this);
}

void AutoClickViewController::chooseInterval(QComboBox* sender) {
    if (!sender || sender->currentIndex() < 0)
        return;
    platform::services().console->log("item = " + sender->currentText().toStdString());
}

void AutoClickViewController::cursorCurrentLocation() {
    setOff(btnPick);
}

void AutoClickViewController::cursorPickLocation() {
    setOff(btnCurrent);
    // Before the picker's window exists, so the picker shows the screen as it was.
    QImage screenshot = takeScreenshot();
    auto* app = platform::services().app;
    platform::Storyboard* storyboard = app ? app->mainStoryboard() : nullptr;
    if (!storyboard)
        return;
    // Loaded by the storyboard and released when its window closes: we keep no reference.
    QObject* made = storyboard->instantiateController("ChoosePointWindowController");
    auto* windowController = qobject_cast<ChoosePointWindowController*>(made);
    if (!windowController) {
        delete made;
        return;
    }
    auto* content =
        qobject_cast<ChoosePointViewController*>(windowController->contentViewController());
    if (content && content->imgView)
        content->imgView->setPixmap(QPixmap::fromImage(std::move(screenshot)));
}

QImage AutoClickViewController::takeScreenshot() {
    auto& svc = platform::services();
    double pointsWide = 0;
    if (svc.screens) {
        if (const auto visible = svc.screens->mainVisibleFrame())
            pointsWide = visible->width;
    }
    std::optional<QImage> shot = svc.capture ? svc.capture->captureAll() : std::nullopt;
    if (!shot || shot->isNull())
        return {};
    if (pointsWide > 0)
        shot->setDevicePixelRatio(shot->width() / pointsWide);
    return std::move(*shot);
}

void AutoClickViewController::changeTimes(int value) {
    if (textFieldTimes)
        textFieldTimes->setText(QString::number(value));
}

void AutoClickViewController::changeMins(int value) {
    if (textFieldMins)
        textFieldMins->setText(QString::number(value));
}

player::ClickButtonChoice AutoClickViewController::selectedMouseButton() {
    return selectedIndex(mouseButton) == 0 ? player::ClickButtonChoice::left
                                           : player::ClickButtonChoice::right;
}

player::ClickKindChoice AutoClickViewController::selectedClickType() {
    return selectedIndex(clickTypeBtn) == 0 ? player::ClickKindChoice::single
                                            : player::ClickKindChoice::doubleClick;
}

// ---- the run -------------------------------------------------------------------------------

void AutoClickViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setupView();
}

void AutoClickViewController::viewWillAppear() {
    platform::ViewController::viewWillAppear();
    auto* monitors = platform::services().monitors;
    if (!monitors)
        return;
    QPointer<AutoClickViewController> self(this);
    observer = monitors->addGlobalMonitor(kHotKeyMask, [self](const platform::InputEvent& e) {
        player::HotKeyChecker::shared().checkHotKey(e, [self](bool isStop) {
            if (self)
                self->handleHotKey(isStop);
        });
    });
    monitorInstalled_ = observer.has_value();
}

void AutoClickViewController::viewWillDisappear() {
    platform::ViewController::viewWillDisappear();
    if (observer && monitorInstalled_)
        platform::services().monitors->removeMonitor(*observer);
    monitorInstalled_ = false;
}

void AutoClickViewController::repeatTimes() {
    setOff(btnUtilStop);
    setOff(btnClick);
}

void AutoClickViewController::repeatUntilStopped() {
    setOff(btnRepeatTimes);
    setOff(btnClick);
}

void AutoClickViewController::clickFor() {
    setOff(btnRepeatTimes);
    setOff(btnUtilStop);
}

int AutoClickViewController::repeatMode() const {
    if (isOn(btnRepeatTimes))
        return 0;
    if (isOn(btnUtilStop))
        return 1;
    if (isOn(btnClick))
        return 2;
    return 1;
}

double AutoClickViewController::interval() const {
    return selectedIndex(hoursButton) * 3600.0 + selectedIndex(minsButton) * 60.0 +
           selectedIndex(secButton) + selectedIndex(mSecButton) * 0.001;
}

bool AutoClickViewController::isRunning() const {
    return hoursButton && !hoursButton->isEnabled();
}

void AutoClickViewController::startAction() {
    start(false);
}

void AutoClickViewController::start(bool fromChord) {
    if (isRunning())
        return;
    const double seconds = interval();
    if (seconds == 0)
        return;

    double total = 0;
    for (const auto& p : dataArray)
        total += p.delay;
    if (!(seconds > total)) {
        if (QWidget* window = viewWindow())
            platform::services().alerts->beginSheet(window, platform::Alert{kDelayAlert, {}, {}},
                                                    {});
        return;
    }

    updateAutoClickState(false);

    if (fromChord) {
        // The chord leaves Super and Alt held; a click landing with them down is taken by the
        // window manager. Hold the first tick until they are up (bounded by the wait itself).
        QPointer<AutoClickViewController> self(this);
        const auto generation = runGeneration_;
        player::whenChordKeysReleased([self, generation, seconds] {
            if (self && self->runGeneration_ == generation)
                self->scheduleRepeatTimer(seconds);
        });
    } else {
        scheduleRepeatTimer(seconds);
    }

    if (isOn(btnRepeatTimes))
        count = 0;

    if (repeatMode() == 2) {
        const auto minutes =
            textFieldMins ? player::parseDouble(textFieldMins->text().toStdString()) : std::nullopt;
        const double d = minutes.value_or(0.0) * 60.0;
        if (d > seconds) {
            QPointer<AutoClickViewController> self(this);
            durationTimer = platform::services().scheduler->after(d, [self] {
                if (self)
                    self->durationTimeAction();
            });
        }
    }

    mouseAction.button = selectedIndex(mouseButton) != 0 ? MouseButton::right : MouseButton::left;
    mouseAction.click =
        selectedIndex(clickTypeBtn) != 0 ? MouseClick::doubleClick : MouseClick::single;
    mouseAction.location = isOn(btnCurrent) ? MouseLocation::current() : MouseLocation::pick(0, 0);
}

void AutoClickViewController::scheduleRepeatTimer(double seconds) {
    QPointer<AutoClickViewController> self(this);
    repeatTimer = platform::services().scheduler->every(seconds, true, [self] {
        if (self)
            self->repeatTimeAction();
    });
}

void AutoClickViewController::stopAction() {
    stopSteps();
}

void AutoClickViewController::durationTimeAction() {
    stopSteps();
}

void AutoClickViewController::handleHotKey(bool isStop) {
    if (isStop)
        stopSteps();
    else
        start(true);
}

void AutoClickViewController::stopSteps() {
    updateAutoClickState(true);
    auto& scheduler = *platform::services().scheduler;
    scheduler.invalidate(repeatTimer);
    if (durationTimer)
        scheduler.invalidate(*durationTimer);
    mouseClickSender->setNeedExecute(false);
    ++runGeneration_;
}

void AutoClickViewController::updateAutoClickState(bool idle) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             hoursButton, minsButton, secButton, mSecButton, mouseButton, clickTypeBtn,
             textFieldMins, textFieldTimes, btnRepeatTimes, btnUtilStop, btnClick, btnPick,
             btnCurrent, startBtn})
        setEnabled(w, idle);
    setEnabled(stopBtn, !idle);
}

void AutoClickViewController::repeatTimeAction() {
    if (repeatMode() == 0) {
        const auto n = textFieldTimes ? player::parseInteger(textFieldTimes->text().toStdString())
                                      : std::nullopt;
        if (n && count == *n) {
            platform::services().scheduler->invalidate(repeatTimer);
            count = 0;
            updateAutoClickState(true);
        }
        ++count;
    }

    if (isOn(btnCurrent)) {
        clickAtPointer();
    } else {
        mouseClickSender->setNeedExecute(true);
        mouseClickSender->setClickArray(makeActionList(dataArray));
        mouseClickSender->execute();
    }
}

void AutoClickViewController::clickAtPointer() {
    auto& svc = platform::services();
    const std::uint32_t b = mouseAction.button == MouseButton::left ? 0 : 1;
    const platform::Point where =
        mouseAction.location.isCurrent()
            ? svc.screens->mouseLocation()
            : platform::Point{static_cast<double>(mouseAction.location.x()),
                              static_cast<double>(mouseAction.location.y())};
    const platform::Point at = player::eventPoint(where);
    const auto down = svc.input->createMouseEvent(2 * b + 1, at, b);
    const auto up = svc.input->createMouseEvent(2 * b + 2, at, b);
    const int pairs = mouseAction.click == MouseClick::doubleClick ? 2 : 1;
    for (int i = 0; i < pairs; ++i) {
        if (down)
            svc.input->post(*down);
        if (up)
            svc.input->post(*up);
    }
}

// ---- the point list ------------------------------------------------------------------------

void AutoClickViewController::updatePoint(const platform::Notification& notification) {
    const auto* p = std::any_cast<platform::Point>(&notification.object);
    if (!p)
        return;
    dataArray.push_back(PickPoint{p->x, p->y, 1, 0});
    if (tableView)
        tableView->reloadData();
}

int AutoClickViewController::numberOfRowsInTableView(platform::TableView&) {
    return static_cast<int>(dataArray.size());
}

int AutoClickViewController::columnIndex(const platform::TableColumn* column) {
    return column ? column->indexInTable() : 0;
}

QVariant AutoClickViewController::objectValueForTableColumn(platform::TableView&,
                                                            platform::TableColumn* column,
                                                            int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= dataArray.size() || !column)
        return {};
    const PickPoint& p = dataArray[static_cast<std::size_t>(row)];
    switch (columnIndex(column)) {
    case 0:
        return formatFixed2(p.x);
    case 1:
        return formatFixed2(p.y);
    case 2:
        return formatFixed2(p.delay * 1000.0);
    default:
        return {};
    }
}

void AutoClickViewController::setObjectValue(platform::TableView& table, const QVariant& value,
                                             platform::TableColumn* column, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= dataArray.size())
        return;
    PickPoint& entry = dataArray[static_cast<std::size_t>(row)];
    double d = entry.delay;
    // Only a typed delay is taken over; an edited x or y shows the stored coordinate again.
    if (column && columnIndex(column) == 2 && value.typeId() == QMetaType::QString) {
        const auto ms = player::parseDouble(value.toString().toStdString());
        d = ms ? *ms * 0.001 : 0.0;
    }
    entry = PickPoint{entry.x, entry.y, 1, d};
    // The edit arrives while the table is still closing its editor: reload once it is done.
    table.reloadDataSoon();
}

std::optional<bool> AutoClickViewController::shouldEditTableColumn(platform::TableView&,
                                                                   platform::TableColumn*, int) {
    return true;
}

int AutoClickViewController::numberOfItemsInMenu(platform::Menu&) {
    return 2;
}

void AutoClickViewController::menuNeedsUpdate(platform::Menu& menu) {
    if (!tableView || tableView->clickedRow() < 0)
        return;
    menu.removeAllItems();
    menu.addItem("Delete", [this] { deleteItem(); });
    menu.addItem("Clear All", [this] { clearAllItem(); });
}

void AutoClickViewController::deleteItem() {
    if (!tableView)
        return;
    const int r = tableView->clickedRow();
    if (r >= 0 && static_cast<std::size_t>(r) < dataArray.size())
        dataArray.erase(dataArray.begin() + r);
    tableView->reloadData();
}

void AutoClickViewController::clearAllItem() {
    dataArray.clear();
    if (tableView)
        tableView->reloadData();
}

} // namespace autoclick
