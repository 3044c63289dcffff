#pragma once

// The auto-click tab: interval and click settings, the run (repeating timer, count, duration,
// global chords), and the list of picked points with its table and context menu.

#include "autoclick/mouse_action.h"
#include "autoclick/pick_point.h"
#include "platform/event_monitors.h"
#include "platform/notification_center.h"
#include "platform/row_list_menu.h"
#include "platform/scheduler.h"
#include "platform/table_view.h"
#include "platform/view_controller.h"
#include "player/action_model.h"
#include "player/hot_key_monitor.h"
#include "player/mouse_click_sender.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace autoclick {

class AutoClickViewController : public platform::ViewController,
                                public player::MouseClickDelegate,
                                public platform::TableDataSource,
                                public platform::RowListMenuDelegate<PickPoint> {
    Q_OBJECT
public:
    explicit AutoClickViewController(QObject* parent = nullptr);
    ~AutoClickViewController() override;

    // Token of the global hot-key monitor, kept from view-will-appear on.
    std::optional<platform::MonitorToken> observer;

    // Interval pop-ups (item index = number). hoursButton disabled means a run is active.
    QPointer<QComboBox> hoursButton;
    QPointer<QComboBox> minsButton;
    QPointer<QComboBox> secButton;
    QPointer<QComboBox> mSecButton;
    QPointer<QComboBox> mouseButton;  // index 0 left, anything else right
    QPointer<QComboBox> clickTypeBtn; // index 0 single, anything else double
    QPointer<QLineEdit> textFieldTimes;
    QPointer<QLineEdit> textFieldMins;
    QPointer<QAbstractButton> btnPick;
    QPointer<QAbstractButton> btnCurrent;
    QPointer<QAbstractButton> startBtn;
    QPointer<QAbstractButton> stopBtn;
    QPointer<platform::TableView> tableView;

    std::vector<PickPoint> dataArray;
    const std::shared_ptr<player::MouseClickSender> mouseClickSender;

    QPointer<QAbstractButton> btnRepeatTimes;
    QPointer<QAbstractButton> btnUtilStop;
    QPointer<QAbstractButton> btnClick;

    std::optional<platform::Scheduler::Id> durationTimer;
    platform::Scheduler::Id repeatTimer = 0; // 0: never scheduled
    std::int64_t count = 0;
    MouseAction mouseAction;

    // ---- controls ----
    void setupView();
    void chooseInterval(QComboBox* sender);
    void cursorCurrentLocation();
    // Picked-point mode: opens the point picker over a screenshot taken before it opens.
    void cursorPickLocation();
    // Everything on screen (all monitors) in one image, shown at the size of the main screen's
    // visible frame in points; a null image when nothing could be captured.
    QImage takeScreenshot();
    void updatePoint(const platform::Notification& notification);
    void changeTimes(int value);
    void changeMins(int value);

    // ---- the run ----
    void repeatTimes();
    void repeatUntilStopped();
    void clickFor();
    // 0 N times, 1 until stopped, 2 for N minutes.
    int repeatMode() const;
    double interval() const;
    void startAction();
    void stopAction();
    void updateAutoClickState(bool idle);
    void repeatTimeAction();
    void durationTimeAction();
    // false: the S chord (start), true: the P chord (stop).
    void handleHotKey(bool isStop);

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

    // ---- player::MouseClickDelegate ----
    player::ClickButtonChoice selectedMouseButton() override;
    player::ClickKindChoice selectedClickType() override;

    // ---- platform::TableDataSource ----
    int numberOfRowsInTableView(platform::TableView& table) override;
    QVariant objectValueForTableColumn(platform::TableView& table, platform::TableColumn* column,
                                       int row) override;
    // Editors start from the numbers with all their digits.
    QVariant editValueForTableColumn(platform::TableView& table, platform::TableColumn* column,
                                     int row) override;
    void setObjectValue(platform::TableView& table, const QVariant& value,
                        platform::TableColumn* column, int row) override;
    std::optional<bool> shouldEditTableColumn(platform::TableView& table,
                                              platform::TableColumn* column, int row) override;
    // Position of the column among its table's columns; 0 when it cannot be found.
    static int columnIndex(const platform::TableColumn* column);

private:
    // ---- platform::RowListMenuDelegate: the point table's Delete and Clear All ----
    platform::TableView* rowListTable() override { return tableView; }
    std::vector<PickPoint>& rowList() override { return dataArray; }

    bool isRunning() const;
    void start(bool fromChord);
    void stopSteps();
    void scheduleRepeatTimer(double seconds);
    void scheduleDurationTimer(std::optional<double> seconds);
    void clickAtPointer();

    // The monitor behind `observer`, installed while the view is shown.
    player::HotKeyMonitor hotKeyMonitor_;
    // Bumped by every stop: a chord start still waiting for its keys belongs to the run it was
    // made for.
    std::uint64_t runGeneration_ = 0;
};

} // namespace autoclick
