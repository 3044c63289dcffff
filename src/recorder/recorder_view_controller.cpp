#include "recorder/recorder_view_controller.h"

#include "platform/application.h"
#include "platform/services.h"
#include "platform/storyboard.h"
#include "platform/window_controller.h"
#include "player/keyboard_map.h"
#include "player/text_rules.h"
#include "recorder/get_action_notification.h"
#include "recorder/playback_control_window_controller.h"

#include <any>
#include <charconv>
#include <utility>

namespace recorder {

namespace {

constexpr std::uint64_t kKeyboardAndMouseMask =
    platform::kMouseEventMask | platform::kKeyboardEventMask;
constexpr std::uint64_t kMouseMask = platform::kMouseEventMask;
constexpr std::uint64_t kKeyboardMask = platform::kKeyboardEventMask;

enum class BoxState { off, on, mixed };

// A missing box counts as off.
BoxState boxState(const QCheckBox* box) {
    if (!box)
        return BoxState::off;
    switch (box->checkState()) {
    case Qt::Checked:
        return BoxState::on;
    case Qt::PartiallyChecked:
        return BoxState::mixed;
    default:
        return BoxState::off;
    }
}

bool isKeyEventType(std::uint32_t type) {
    return platform::selectsEvent(platform::kKeyboardEventMask, type);
}

void setEnabled(QWidget* w, bool enabled) {
    if (w)
        w->setEnabled(enabled);
}

double monotonicNow() {
    const auto* scheduler = platform::services().scheduler;
    return scheduler ? scheduler->now() : 0.0;
}

QString formatFixed2(double v) {
    return QString::fromStdString(player::formatFixed2(v));
}

} // namespace

RecorderViewController::RecorderViewController(QObject* parent)
    : platform::ViewController(parent), lastDate(monotonicNow()) {}

// Removes no monitor: one still installed holds us weakly and records nothing once we are gone.
RecorderViewController::~RecorderViewController() = default;

void RecorderViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setupView();
}

void RecorderViewController::setupView() {
    if (tableView) {
        tableView->setDataSource(this);
        tableView->setTableDelegate(this);
        auto* menu = new platform::Menu(this);
        menu->setDelegate(this);
        tableView->setMenu(menu);
    }
    if (auto* center = platform::services().notifications) {
        center->addObserver(this, "GetActionNotification",
                            [this](const platform::Notification& n) { handleNotification(n); });
    }
}

std::optional<std::uint64_t> RecorderViewController::eventMask() const {
    const BoxState keyboard = boxState(btnKeyboard);
    const BoxState mouse = boxState(btnMouseClick);
    if (keyboard == BoxState::mixed || mouse == BoxState::mixed)
        return std::nullopt;
    if (keyboard == BoxState::on && mouse == BoxState::on)
        return kKeyboardAndMouseMask;
    if (mouse == BoxState::on)
        return kMouseMask;
    if (keyboard == BoxState::on)
        return kKeyboardMask;
    return std::nullopt;
}

void RecorderViewController::startRecording() {
    isRecording = !isRecording;
    updateRecordingState(isRecording);

    auto* monitors = platform::services().monitors;
    if (!isRecording) {
        // The token goes with its monitor, so a later start without one removes nothing.
        if (const auto token = std::exchange(globalObserver, std::nullopt); token && monitors)
            monitors->removeMonitor(*token);
        return;
    }

    lastDate = monotonicNow();
    const auto mask = eventMask();
    if (!mask || !monitors)
        return;
    QPointer<RecorderViewController> self(this);
    globalObserver = monitors->addGlobalMonitor(*mask, [self](const platform::InputEvent& e) {
        if (self)
            self->recordEvent(e);
    });
}

void RecorderViewController::recordEvent(const platform::InputEvent& event) {
    PlaybackItem item{event.type, 0, {}, 0, 0, 0};
    if (isKeyEventType(event.type)) {
        item.key = event.keyCode;
        item.keyString = player::KeyboardMap::shared().keyName(event.keyCode);
    }
    if (const auto* screens = platform::services().screens) {
        const platform::Point p = screens->mouseLocation();
        item.x = p.x;
        item.y = p.y;
    }
    // A monotonic clock: a wall-clock step during a recording changes no delay.
    if (boxState(btnDelay) == BoxState::on) {
        const double now = monotonicNow();
        item.delay = now - lastDate;
        lastDate = now;
    }
    dataArray.push_back(std::move(item));
    // Only rows at the end are new: the table takes in all that arrive on one pass of the loop
    // at once, without asking again for the rows it already has.
    if (tableView)
        tableView->noteRowsAppended();
}

void RecorderViewController::playback() {
    auto* app = platform::services().app;
    if (!app)
        return;
    // The main window's controller stays alive, held by the application's delegate.
    platform::WindowController* home =
        app->delegate() ? app->delegate()->homeWindowController() : nullptr;
    const bool closed = home && home->isWindowLoaded();
    if (closed)
        home->close();
    // Loaded by the storyboard and released when its window closes: we keep no reference.
    platform::Storyboard* storyboard = app->mainStoryboard();
    QObject* made =
        storyboard ? storyboard->instantiateController("PlaybackControlWindowController") : nullptr;
    auto* windowController = qobject_cast<PlaybackControlWindowController*>(made);
    if (!windowController || !windowController->isWindowLoaded()) {
        delete made;
        // Not left without a window.
        if (closed)
            home->makeKeyAndOrderFront();
        return;
    }
    windowController->makeKeyAndOrderFront();
    windowController->center();
}

void RecorderViewController::handleNotification(const platform::Notification& notification) {
    const auto* reply = std::any_cast<GetActionReply>(&notification.object);
    if (!reply || !*reply)
        return;
    // A copy: later edits of our list never reach a run.
    (*reply)(makeActionList(dataArray));
}

void RecorderViewController::updateRecordingState(bool recording) {
    setEnabled(btnKeyboard, !recording);
    setEnabled(tableView, !recording);
    setEnabled(btnMouseClick, !recording);
    setEnabled(btnDelay, !recording);
    setEnabled(btnLoadFile, !recording);
    setEnabled(btnSaveAs, !recording);
    if (btnStartRecording)
        btnStartRecording->setText(recording ? QStringLiteral("Stop Recording")
                                             : QStringLiteral("Start Recording"));
    setEnabled(btnPlayback, !recording);
}

void RecorderViewController::updateSetting() {
    const bool any =
        boxState(btnKeyboard) != BoxState::off || boxState(btnMouseClick) != BoxState::off;
    setEnabled(btnStartRecording, any);
}

// ---- the table -----------------------------------------------------------------------------

int RecorderViewController::numberOfRowsInTableView(platform::TableView&) {
    return static_cast<int>(dataArray.size());
}

int RecorderViewController::columnIndex(const platform::TableColumn* column) {
    return column ? column->indexInTable() : 0;
}

QVariant RecorderViewController::objectValueForTableColumn(platform::TableView&,
                                                           platform::TableColumn* column, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= dataArray.size() || !column)
        return {};
    const PlaybackItem& item = dataArray[static_cast<std::size_t>(row)];
    switch (columnIndex(column)) {
    case 0:
        return row + 1;
    case 1:
        return QString::fromStdString(item.actionName());
    case 2:
        return QString::fromStdString(item.keyString);
    case 3:
        return formatFixed2(item.x);
    case 4:
        return formatFixed2(item.y);
    case 5:
        return formatFixed2(item.delay * 1000.0);
    default:
        return {};
    }
}

void RecorderViewController::setObjectValue(platform::TableView& table, const QVariant& value,
                                            platform::TableColumn* column, int row) {
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return;
    if (row < 0 || static_cast<std::size_t>(row) >= dataArray.size())
        return;
    PlaybackItem copy = dataArray[static_cast<std::size_t>(row)];
    const std::string text = value.toString().toStdString();
    if (column) {
        switch (columnIndex(column)) {
        case 2:
            copy.key = player::parseUInt16(text).value_or(1);
            if (isKeyEventType(copy.actionType))
                copy.keyString = player::KeyboardMap::shared().keyName(copy.key);
            break;
        case 3:
            copy.x = static_cast<double>(player::parseFloat(text).value_or(0.0f));
            break;
        case 4:
            copy.y = static_cast<double>(player::parseFloat(text).value_or(0.0f));
            break;
        case 5:
            copy.delay = player::parseDouble(text).value_or(0.0) / 1000.0;
            break;
        default:
            break;
        }
    }
    dataArray[static_cast<std::size_t>(row)] = std::move(copy);
    table.reloadData();
}

// ---- the context menu ----------------------------------------------------------------------

int RecorderViewController::numberOfItemsInMenu(platform::Menu&) {
    return 2;
}

void RecorderViewController::menuNeedsUpdate(platform::Menu& menu) {
    // Opened away from the rows: the menu keeps what the last rebuild gave it.
    if (!tableView || tableView->clickedRow() < 0)
        return;
    menu.removeAllItems();
    menu.addItem("Delete", [this] { deleteItem(); });
    menu.addItem("Clear All", [this] { clearAllItem(); });
}

void RecorderViewController::deleteItem() {
    if (!tableView)
        return;
    const int r = tableView->clickedRow();
    if (r >= 0 && static_cast<std::size_t>(r) < dataArray.size())
        dataArray.erase(dataArray.begin() + r);
    tableView->reloadData();
}

void RecorderViewController::clearAllItem() {
    dataArray.clear();
    if (tableView)
        tableView->reloadData();
}

} // namespace recorder
