#include "app/storyboard/scenes.h"

#include "recorder/recorder_view_controller.h"
#include "ui_Recorder.h"

namespace app::scenes {

QWidget* loadRecorderView(recorder::RecorderViewController& c) {
    auto* view = new QWidget;
    Ui::Recorder ui;
    ui.setupUi(view);

    c.tableView = ui.tableView;
    c.btnKeyboard = ui.btnKeyboard;
    c.btnMouseClick = ui.btnMouseClick;
    c.btnDelay = ui.btnDelay;
    c.fileNameTextField = ui.fileNameTextField;
    c.btnLoadFile = ui.btnLoadFile;
    c.btnSaveAs = ui.btnSaveAs;
    c.btnStartRecording = ui.btnStartRecording;
    c.btnPlayback = ui.btnPlayback;

    // The key code, the coordinates and the delay are edited in place.
    ui.tableView->setColumns({"#", "Type", "Key", "X", "Y", "Delay (ms)"},
                             {false, false, true, true, true, true});

    QObject::connect(ui.btnKeyboard, &QAbstractButton::clicked, &c, [&c] { c.updateSetting(); });
    QObject::connect(ui.btnMouseClick, &QAbstractButton::clicked, &c, [&c] { c.updateSetting(); });
    QObject::connect(ui.btnStartRecording, &QAbstractButton::clicked, &c,
                     [&c] { c.startRecording(); });
    QObject::connect(ui.btnPlayback, &QAbstractButton::clicked, &c, [&c] { c.playback(); });
    QObject::connect(ui.btnLoadFile, &QAbstractButton::clicked, &c, [&c] { c.loadFile(); });
    QObject::connect(ui.btnSaveAs, &QAbstractButton::clicked, &c, [&c] { c.saveFile(); });
    return view;
}

} // namespace app::scenes
