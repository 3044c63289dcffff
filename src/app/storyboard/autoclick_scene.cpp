#include "app/storyboard/scenes.h"

#include "autoclick/auto_click_view_controller.h"
#include "ui_AutoClickPanel.h"

#include <QEvent>
#include <QSpinBox>

namespace app::scenes {

namespace {

// Our on/off choices are radio buttons that the code keeps exclusive; a click on one that is
// already on leaves it on, as a radio button does.
template <typename Action>
void connectChoice(QAbstractButton* button, autoclick::AutoClickViewController& c, Action action) {
    QObject::connect(button, &QAbstractButton::clicked, &c, [button, &c, action] {
        button->setChecked(true);
        (c.*action)();
    });
}

// Keeps a stepper enabled exactly while its number field is: a run disables the field, and a
// stepper left live beside it would still change the field's number under the run.
class FollowEnabled : public QObject {
public:
    FollowEnabled(QWidget* field, QWidget* stepper) : QObject(stepper), stepper_(stepper) {
        field->installEventFilter(this);
        stepper->setEnabled(field->isEnabled());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange)
            stepper_->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        return false;
    }

private:
    QWidget* stepper_;
};

} // namespace

QWidget* loadAutoClickView(autoclick::AutoClickViewController& c) {
    auto* view = new QWidget;
    Ui::AutoClickPanel ui;
    ui.setupUi(view);

    c.hoursButton = ui.hoursButton;
    c.minsButton = ui.minsButton;
    c.secButton = ui.secButton;
    c.mSecButton = ui.mSecButton;
    c.mouseButton = ui.mouseButton;
    c.clickTypeBtn = ui.clickTypeBtn;
    c.textFieldTimes = ui.textFieldTimes;
    c.textFieldMins = ui.textFieldMins;
    c.btnPick = ui.btnPick;
    c.btnCurrent = ui.btnCurrent;
    c.startBtn = ui.startBtn;
    c.stopBtn = ui.stopBtn;
    c.tableView = ui.tableView;
    c.btnRepeatTimes = ui.btnRepeatTimes;
    c.btnUtilStop = ui.btnUtilStop;
    c.btnClick = ui.btnClick;

    ui.tableView->setColumns({"x", "y", "delay (ms)"}, {true, true, true});

    for (QComboBox* box : {ui.hoursButton, ui.minsButton, ui.secButton, ui.mSecButton}) {
        QObject::connect(box, &QComboBox::activated, &c, [box, &c] { c.chooseInterval(box); });
    }
    QObject::connect(ui.stepperTimes, &QSpinBox::valueChanged, &c,
                     [&c](int value) { c.changeTimes(value); });
    QObject::connect(ui.stepperMins, &QSpinBox::valueChanged, &c,
                     [&c](int value) { c.changeMins(value); });
    new FollowEnabled(ui.textFieldTimes, ui.stepperTimes);
    new FollowEnabled(ui.textFieldMins, ui.stepperMins);

    using C = autoclick::AutoClickViewController;
    connectChoice(ui.btnRepeatTimes, c, &C::repeatTimes);
    connectChoice(ui.btnUtilStop, c, &C::repeatUntilStopped);
    connectChoice(ui.btnClick, c, &C::clickFor);
    connectChoice(ui.btnCurrent, c, &C::cursorCurrentLocation);
    connectChoice(ui.btnPick, c, &C::cursorPickLocation);

    QObject::connect(ui.startBtn, &QAbstractButton::clicked, &c, [&c] { c.startAction(); });
    QObject::connect(ui.stopBtn, &QAbstractButton::clicked, &c, [&c] { c.stopAction(); });
    return view;
}

} // namespace app::scenes
