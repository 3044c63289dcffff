#pragma once

// The recorder tab: records the keyboard and mouse input that other applications receive into
// an action list, shows it in an editable table with a context menu, and hands it to playback.

#include "platform/event_monitors.h"
#include "platform/notification_center.h"
#include "platform/row_list_menu.h"
#include "platform/table_view.h"
#include "platform/view_controller.h"
#include "recorder/playback_item.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace recorder {

class RecorderViewController : public platform::ViewController,
                               public platform::TableDataSource,
                               public platform::RowListMenuDelegate<PlaybackItem> {
    Q_OBJECT
public:
    explicit RecorderViewController(QObject* parent = nullptr);
    ~RecorderViewController() override;

    QPointer<platform::TableView> tableView;
    // Check boxes; a tristate box in its partial state is "mixed".
    QPointer<QCheckBox> btnKeyboard;
    QPointer<QCheckBox> btnMouseClick;
    QPointer<QCheckBox> btnDelay;
    QPointer<QLineEdit> fileNameTextField;
    QPointer<QAbstractButton> btnLoadFile;
    QPointer<QAbstractButton> btnSaveAs;
    QPointer<QAbstractButton> btnStartRecording;
    QPointer<QAbstractButton> btnPlayback;

    // True from the press that starts a recording to the press that stops it; the main window
    // keeps the recorder tab in front meanwhile.
    bool isRecording = false;
    // Monotonic seconds (the scheduler's clock): the latest start, or the latest event recorded
    // with delays on, whichever came last.
    double lastDate = 0;
    std::vector<PlaybackItem> dataArray;
    // Stays empty: nothing installs a local monitor.
    std::optional<platform::MonitorToken> localObserver;
    // The global monitor of the running recording, when it installed one.
    std::optional<platform::MonitorToken> globalObserver;
    // Where the list was last saved.
    std::optional<std::string> saveURL;
    // Modifiers whose press the running recording recorded and whose release it has not yet.
    std::set<std::uint16_t> modifiersDown;

    void viewDidLoad() override;
    void setupView();
    void startRecording();
    void recordEvent(const platform::InputEvent& event);
    // Closes the main window and opens the playback window.
    void playback();
    // The playback window's request for the list: calls the reply with a copy of the list.
    void handleNotification(const platform::Notification& notification);
    void updateRecordingState(bool isRecording);
    // The action-list file: the open and save panels, and the reading and writing behind them.
    void loadFile();
    void readActionList(std::optional<std::string> path);
    void saveFile();
    void writeActionList();
    // The start button is enabled while the keyboard or mouse box is not off.
    void updateSetting();

    // Event types selected by the two boxes (bit n = type n); none when neither kind is chosen
    // or a box is mixed.
    std::optional<std::uint64_t> eventMask() const;

    // ---- platform::TableDataSource ----
    int numberOfRowsInTableView(platform::TableView& table) override;
    QVariant objectValueForTableColumn(platform::TableView& table, platform::TableColumn* column,
                                       int row) override;
    // Editors start from what the edit takes: the key code, and the numbers with all digits.
    QVariant editValueForTableColumn(platform::TableView& table, platform::TableColumn* column,
                                     int row) override;
    void setObjectValue(platform::TableView& table, const QVariant& value,
                        platform::TableColumn* column, int row) override;
    // Position of the column among its table's columns; 0 when it cannot be found.
    static int columnIndex(const platform::TableColumn* column);

private:
    // ---- platform::RowListMenuDelegate: the table's Delete and Clear All ----
    platform::TableView* rowListTable() override { return tableView; }
    std::vector<PlaybackItem>& rowList() override { return dataArray; }
};

} // namespace recorder
