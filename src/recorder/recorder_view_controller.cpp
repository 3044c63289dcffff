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
#include <cmath>
#include <limits>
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

constexpr std::uint32_t kFlagsChanged = 12;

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

// What an editor of a coordinate starts with: a text the edit's 32-bit reading gives back as
// this very value where one exists (a typed or recorded position), all its digits otherwise.
QString coordinateEditText(double v) {
    if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) {
        const auto f = static_cast<float>(v);
        if (static_cast<double>(f) == v)
            return QString::fromStdString(player::formatShortest(f));
    }
    return QString::fromStdString(player::formatShortest(v));
}

// The delay in milliseconds with all its digits; of the products next to it, the one whose
// edit (milliseconds / 1000) gives back this very delay, where one does.
QString delayEditText(double delay) {
    const double ms = delay * 1000.0;
    for (const double m : {ms, std::nextafter(ms, -HUGE_VAL), std::nextafter(ms, HUGE_VAL)}) {
        if (m / 1000.0 == delay)
            return QString::fromStdString(player::formatShortest(m));
    }
    return QString::fromStdString(player::formatShortest(ms));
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
        attachRowListMenu(*tableView, this);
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
    modifiersDown.clear();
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
    // A flags-changed row replays as a toggle of the modifier, so a release whose press is not
    // in this recording (held before the start, or pressed while our own window had the focus)
    // would replay as a press held to the end of the list.
    if (event.type == kFlagsChanged) {
        if (event.keyDown)
            modifiersDown.insert(event.keyCode);
        else if (modifiersDown.erase(event.keyCode) == 0)
            return;
    }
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

QVariant RecorderViewController::editValueForTableColumn(platform::TableView& table,
                                                         platform::TableColumn* column, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= dataArray.size() || !column)
        return {};
    const PlaybackItem& item = dataArray[static_cast<std::size_t>(row)];
    switch (columnIndex(column)) {
    case 2: // the edit takes a key code, not the key's name
        return QString::number(item.key);
    case 3:
        return coordinateEditText(item.x);
    case 4:
        return coordinateEditText(item.y);
    case 5:
        return delayEditText(item.delay);
    default:
        return objectValueForTableColumn(table, column, row);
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

} // namespace recorder
