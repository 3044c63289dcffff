// The panel's controls through the real form: set-up, the formatter, the small actions, a cell
// edit through the table.

#include "panel_fixture.h"

#include "autoclick/only_integer_value_formatter.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSpinBox>

namespace {

using autoclicktest::PanelTest;
using ControlsTest = PanelTest;

TEST_F(ControlsTest, SetUpFillsTheIntervalsAndTheFormStartsAsANewUserExpects) {
    for (QComboBox* box :
         {panel->hoursButton, panel->minsButton, panel->secButton, panel->mSecButton}) {
        ASSERT_EQ(box->count(), 101);
        for (int i = 0; i <= 100; ++i)
            ASSERT_EQ(box->itemText(i), QString::number(i));
    }
    EXPECT_EQ(panel->hoursButton->currentIndex(), 0);
    EXPECT_EQ(panel->minsButton->currentIndex(), 0);
    EXPECT_EQ(panel->secButton->currentIndex(), 1);
    EXPECT_EQ(panel->mSecButton->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(panel->interval(), 1.0);

    EXPECT_TRUE(panel->btnCurrent->isChecked());
    EXPECT_FALSE(panel->btnPick->isChecked());
    EXPECT_TRUE(panel->btnUtilStop->isChecked());
    EXPECT_FALSE(panel->btnRepeatTimes->isChecked());
    EXPECT_FALSE(panel->btnClick->isChecked());
    EXPECT_EQ(panel->mouseButton->currentIndex(), 0);
    EXPECT_EQ(panel->clickTypeBtn->currentIndex(), 0);
    EXPECT_TRUE(panel->startBtn->isEnabled());
    EXPECT_FALSE(panel->stopBtn->isEnabled());
    EXPECT_TRUE(panel->hoursButton->isEnabled());

    EXPECT_EQ(panel->mouseClickSender->delegate(), panel.get());
    EXPECT_EQ(panel->mouseClickSender->rate(), 1.0f);
    EXPECT_TRUE(qobject_cast<const autoclick::OnlyIntegerValueFormatter*>(
        panel->textFieldTimes->validator()));
    EXPECT_TRUE(qobject_cast<const autoclick::OnlyIntegerValueFormatter*>(
        panel->textFieldMins->validator()));
    EXPECT_NE(panel->textFieldTimes->validator(), panel->textFieldMins->validator());
    EXPECT_EQ(panel->tableView->dataSource(), panel.get());
    EXPECT_EQ(panel->tableView->tableColumns().size(), 3u);
}

TEST(OnlyIntegerValueFormatter, AcceptsExactlyEmptyOrAWholeInteger) {
    autoclick::OnlyIntegerValueFormatter f;
    for (const char* ok :
         {"", "0", "007", "+12", "-3", "9223372036854775807", "-9223372036854775808"}) {
        QString s(ok);
        int pos = 0;
        EXPECT_EQ(f.validate(s, pos), QValidator::Acceptable) << ok;
    }
    for (QString bad :
         {QString("+"), QString("-"), QString(" 1"), QString("1 "), QString("1.5"), QString("1e3"),
          QString("1,000"), QString::fromUtf8("١٢"), QString("9223372036854775808")}) {
        int pos = 0;
        EXPECT_EQ(f.validate(bad, pos), QValidator::Invalid) << bad.toStdString();
    }
}

TEST_F(ControlsTest, TheFieldRefusesATypedMinusButTakesAPastedNegativeNumber) {
    QLineEdit* field = panel->textFieldTimes;
    field->setFocus();
    QTest::keyClicks(field, "-");
    EXPECT_EQ(field->text(), "");
    QTest::keyClicks(field, "12a.5");
    EXPECT_EQ(field->text(), "125");
    field->clear();
    QApplication::clipboard()->setText("-3");
    field->paste();
    EXPECT_EQ(field->text(), "-3");
}

TEST_F(ControlsTest, SteppersWriteTheirValueIntoTheirField) {
    auto* times = panel->view()->findChild<QSpinBox*>("stepperTimes");
    auto* mins = panel->view()->findChild<QSpinBox*>("stepperMins");
    ASSERT_TRUE(times && mins);
    times->setValue(5);
    EXPECT_EQ(panel->textFieldTimes->text(), "5");
    mins->setValue(7);
    EXPECT_EQ(panel->textFieldMins->text(), "7");
    panel->changeTimes(-2);
    EXPECT_EQ(panel->textFieldTimes->text(), "-2");
    panel->changeMins(-2);
    EXPECT_EQ(panel->textFieldMins->text(), "-2");
}

TEST_F(ControlsTest, DelegateAnswersAreReadLiveFromThePopUps) {
    using B = player::ClickButtonChoice;
    using K = player::ClickKindChoice;
    const std::vector<std::tuple<int, B, K>> cases{
        {0, B::left, K::single}, {1, B::right, K::doubleClick}, {-1, B::right, K::doubleClick}};
    for (const auto& [index, button, kind] : cases) {
        panel->mouseButton->setCurrentIndex(index);
        panel->clickTypeBtn->setCurrentIndex(index);
        EXPECT_EQ(panel->selectedMouseButton(), button) << index;
        EXPECT_EQ(panel->selectedClickType(), kind) << index;
    }
}

TEST_F(ControlsTest, ChooseIntervalLogsTheSelectedTitleOnly) {
    panel->secButton->setCurrentIndex(5);
    panel->chooseInterval(panel->secButton);
    QComboBox empty;
    panel->chooseInterval(&empty);
    EXPECT_EQ(p.console.logs, std::vector<std::string>{"item = 5"});
}

TEST_F(ControlsTest, ChoicesActAsRadioButtons) {
    click(panel->btnUtilStop); // already on: stays on
    EXPECT_TRUE(panel->btnUtilStop->isChecked());
    click(panel->btnClick);
    EXPECT_TRUE(panel->btnClick->isChecked());
    EXPECT_FALSE(panel->btnUtilStop->isChecked());
    EXPECT_EQ(panel->repeatMode(), 2);
    click(panel->btnRepeatTimes);
    EXPECT_FALSE(panel->btnClick->isChecked());
    EXPECT_EQ(panel->repeatMode(), 0);
    click(panel->btnPick);
    EXPECT_FALSE(panel->btnCurrent->isChecked());
    click(panel->btnCurrent);
    EXPECT_FALSE(panel->btnPick->isChecked());
    EXPECT_TRUE(panel->btnCurrent->isChecked());
}

TEST_F(ControlsTest, ARunDisablesTheSettingsButNotThePointTable) {
    auto* stepperTimes = panel->view()->findChild<QSpinBox*>("stepperTimes");
    auto* stepperMins = panel->view()->findChild<QSpinBox*>("stepperMins");
    ASSERT_TRUE(stepperTimes && stepperMins);
    const std::initializer_list<QWidget*> settings{
        panel->hoursButton, panel->minsButton,   panel->secButton,      panel->mSecButton,
        panel->mouseButton, panel->clickTypeBtn, panel->textFieldMins,  panel->textFieldTimes,
        stepperMins,        stepperTimes,        panel->btnRepeatTimes, panel->btnUtilStop,
        panel->btnClick,    panel->btnPick,      panel->btnCurrent,     panel->startBtn};
    panel->startAction();
    for (QWidget* w : settings)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(panel->stopBtn->isEnabled());
    EXPECT_TRUE(panel->tableView->isEnabled());
    click(panel->stopBtn);
    for (QWidget* w : settings)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(panel->stopBtn->isEnabled());
}

TEST_F(ControlsTest, ADelayTypedIntoTheTableCellIsStored) {
    p.notifications.post(autoclick::PickPointNotificationName, platform::Point{10, 20});
    auto& table = *panel->tableView;
    QTest::qWait(0);
    const QModelIndex idx = table.model()->index(0, 2);
    const QPoint at = table.visualRect(idx).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, at);
    auto* editor = table.viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "0"); // what the edit takes, not the two decimals shown
    editor->selectAll();
    QTest::keyClicks(editor, "300");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(table.viewport()->findChild<QLineEdit*>(), nullptr, 2000);
    EXPECT_DOUBLE_EQ(panel->dataArray.at(0).delay, 0.3);
    EXPECT_EQ(table.model()->index(0, 2).data().toString(), "300.00");
    QTest::qWait(0);
}

} // namespace
