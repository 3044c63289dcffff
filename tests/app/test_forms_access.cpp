// The storyboard's forms as assistive tools and scripts see them: each control's accessible name
// and role through Qt's QAccessible over the real forms, and, on a real X server, every control
// fully visible at its window's default size.
#include "app/home_tab_view_controller.h"
#include "app/storyboard/main_storyboard.h"
#include "autoclick/auto_click_view_controller.h"
#include "autoclick/choose_point_window_controller.h"
#include "fakes/fake_platform.h"
#include "platform/window_controller.h"
#include "recorder/playback_control_window_controller.h"
#include "recorder/recorder_view_controller.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "support/xcb_child.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kChildVariable = "PF_FORMS_XCB_CHILD";

// The main window with both tabs loaded, and the playback and picker windows, from the storyboard.
struct Forms {
    Forms() {
        p.app.setMainStoryboard(&storyboard);
        p.screens.frame = platform::Rect{0, 0, 1280, 800};
        home.reset(storyboard.instantiateInitialController());
        tabs = dynamic_cast<app::HomeTabViewController*>(home->contentViewController());
        home->makeKeyAndOrderFront();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(home->window()));
        showTab(1);
        showTab(0);
        playback.reset(qobject_cast<platform::WindowController*>(
            storyboard.instantiateController("PlaybackControlWindowController")));
        picker.reset(qobject_cast<platform::WindowController*>(
            storyboard.instantiateController("ChoosePointWindowController")));
        playback->setReleasedWhenClosed(false);
        picker->setReleasedWhenClosed(false);
    }
    ~Forms() {
        picker.reset();
        playback.reset();
        home.reset();
        p.app.setMainStoryboard(nullptr);
    }
    void showTab(int index) {
        EXPECT_TRUE(tabs->selectTabViewItemAtIndex(index));
        QCoreApplication::processEvents();
    }
    QWidget* panel(int index) const {
        return tabs->tabViewItems().at(index)->viewController()->view();
    }
    QWidget* playbackView() const { return playback->contentViewController()->view(); }

    fakes::FakePlatform p;
    app::MainStoryboard storyboard;
    std::unique_ptr<platform::WindowController> home, playback, picker;
    app::HomeTabViewController* tabs = nullptr;
};

QAccessibleInterface* accessible(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}

std::string nameOf(QWidget* w) {
    QAccessibleInterface* i = accessible(w);
    return i ? i->text(QAccessible::Name).toStdString() : "<no interface>";
}

// The controls a user works: what a screen reader stops at and a script looks for.
bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTableView*>(w) || qobject_cast<const QTabBar*>(w);
}

// Widgets of the form itself, not the parts inside a composite control (a spin box's text
// field, a table's headers, a tab bar's scroll buttons).
std::vector<QWidget*> formWidgets(QWidget* root) {
    std::vector<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        bool inner = false;
        for (QWidget* a = w->parentWidget(); a && a != root; a = a->parentWidget()) {
            if (qobject_cast<QAbstractSpinBox*>(a) || qobject_cast<QComboBox*>(a) ||
                qobject_cast<QAbstractScrollArea*>(a) || qobject_cast<QTabBar*>(a))
                inner = true;
        }
        if (!inner && !w->isWindow() && w->isVisibleTo(root))
            out.push_back(w);
    }
    return out;
}

TEST(FormsAccessibility, EveryControlHasTheNameOfItsLabelAndTheRoleOfItsKind) {
    Forms f;
    using R = QAccessible::Role;
    struct Case {
        QWidget* form;
        const char* control;
        R role;
        const char* name;
    };
    QWidget* autoClick = f.panel(0);
    QWidget* rec = f.panel(1);
    QWidget* pb = f.playbackView();
    const Case cases[] = {
        {autoClick, "hoursButton", R::ComboBox, "hours"},
        {autoClick, "minsButton", R::ComboBox, "mins"},
        {autoClick, "secButton", R::ComboBox, "secs"},
        {autoClick, "mSecButton", R::ComboBox, "ms"},
        {autoClick, "mouseButton", R::ComboBox, "Mouse button"},
        {autoClick, "clickTypeBtn", R::ComboBox, "Click type"},
        {autoClick, "btnRepeatTimes", R::RadioButton, "Repeat"},
        {autoClick, "textFieldTimes", R::EditableText, "Repeat times"},
        {autoClick, "stepperTimes", R::SpinBox, "Step repeat times"},
        {autoClick, "btnUtilStop", R::RadioButton, "Repeat until stopped"},
        {autoClick, "btnClick", R::RadioButton, "Click for"},
        {autoClick, "textFieldMins", R::EditableText, "Click for minutes"},
        {autoClick, "stepperMins", R::SpinBox, "Step click for minutes"},
        {autoClick, "btnCurrent", R::RadioButton, "Current location"},
        {autoClick, "btnPick", R::RadioButton, "Pick location"},
        {autoClick, "tableView", R::Table, "Picked points"},
        {autoClick, "startBtn", R::Button, "Start"},
        {autoClick, "stopBtn", R::Button, "Stop"},
        {rec, "btnKeyboard", R::CheckBox, "Keyboard"},
        {rec, "btnMouseClick", R::CheckBox, "Mouse"},
        {rec, "btnDelay", R::CheckBox, "Record delay"},
        {rec, "fileNameTextField", R::EditableText, "File name"},
        {rec, "btnLoadFile", R::Button, "Load…"},
        {rec, "btnSaveAs", R::Button, "Save As…"},
        {rec, "tableView", R::Table, "Recorded actions"},
        {rec, "btnStartRecording", R::Button, "Start Recording"},
        {rec, "btnPlayback", R::Button, "Playback"},
        {pb, "startBtn", R::Button, "Start"},
        {pb, "stopBtn", R::Button, "Stop"},
        {pb, "repeatBtn", R::CheckBox, "Repeat"},
        {pb, "stepper", R::SpinBox, "Speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        auto* w = c.form->findChild<QWidget*>(c.control);
        ASSERT_TRUE(w);
        QAccessibleInterface* i = accessible(w);
        ASSERT_TRUE(i);
        EXPECT_EQ(i->role(), c.role);
        EXPECT_EQ(i->text(QAccessible::Name).toStdString(), c.name);
    }

    // The windows are windows, named by their titles.
    for (auto [window, title] :
         {std::pair{f.home->window(), "Pointerforge"}, std::pair{f.playback->window(), "Playback"},
          std::pair{f.picker->window(), "Choose Point"}}) {
        SCOPED_TRACE(title);
        QAccessibleInterface* i = accessible(window);
        ASSERT_TRUE(i);
        EXPECT_EQ(i->role(), R::Window);
        EXPECT_EQ(i->text(QAccessible::Name).toStdString(), title);
    }
    // A form that is not a window stays a plain container.
    EXPECT_EQ(accessible(autoClick)->role(), R::Client);

    // The file-name field is labelled by a label the user sees.
    QAccessibleInterface* file = accessible(rec->findChild<QLineEdit*>("fileNameTextField"));
    const auto labels = file->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name).toStdString(), "File name");
    EXPECT_TRUE(labels[0].first->object() && labels[0].first->object()->isWidgetType() &&
                static_cast<QWidget*>(labels[0].first->object())->isVisibleTo(rec));

    // Across each window: no control without a name, no two controls of one kind with the
    // same name, and no field whose placeholder repeats a label beside it.
    for (QWidget* form : {autoClick, rec, pb}) {
        std::map<std::pair<int, std::string>, std::string> seen;
        for (QWidget* w : formWidgets(form)) {
            if (!isControl(w))
                continue;
            SCOPED_TRACE(w->objectName().toStdString());
            const std::string name = nameOf(w);
            EXPECT_FALSE(name.empty());
            const auto key = std::pair{static_cast<int>(accessible(w)->role()), name};
            EXPECT_EQ(seen.count(key), 0u) << "also named so: " << seen[key];
            seen[key] = w->objectName().toStdString();
            if (auto* field = qobject_cast<QLineEdit*>(w);
                field && !field->placeholderText().isEmpty()) {
                for (QLabel* label : field->parentWidget()->findChildren<QLabel*>(
                         QString(), Qt::FindDirectChildrenOnly))
                    EXPECT_NE(label->text(), field->placeholderText())
                        << label->objectName().toStdString();
            }
        }
    }
}

TEST(FormsAccessibility, PopUpsKeepTheirNamesWhateverIsChosenAndActionsWorkAsAClick) {
    Forms f;
    QWidget* autoClick = f.panel(0);
    struct Case {
        const char* control;
        const char* name;
    };
    for (const Case c : {Case{"hoursButton", "hours"}, Case{"minsButton", "mins"},
                         Case{"secButton", "secs"}, Case{"mSecButton", "ms"},
                         Case{"mouseButton", "Mouse button"}, Case{"clickTypeBtn", "Click type"}}) {
        SCOPED_TRACE(c.control);
        auto* box = autoClick->findChild<QComboBox*>(c.control);
        ASSERT_TRUE(box);
        QAccessibleInterface* i = accessible(box);
        for (int index : {0, box->count() - 1, 1}) {
            box->setCurrentIndex(index);
            EXPECT_EQ(i->text(QAccessible::Name).toStdString(), c.name);
            EXPECT_EQ(i->text(QAccessible::Value), box->itemText(index));
        }
        // The list of items is its child.
        ASSERT_GE(i->childCount(), 1);
        EXPECT_EQ(i->child(0)->object(), box->view());
        EXPECT_EQ(i->indexOfChild(i->child(0)), 0);
    }

    auto* hours = autoClick->findChild<QComboBox*>("hoursButton");
    QAccessibleActionInterface* actions = accessible(hours)->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    EXPECT_FALSE(accessible(hours)->state().expanded);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(hours->view()->isVisible());
    EXPECT_TRUE(accessible(hours)->state().expanded);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(hours->view()->isVisible());

    // A choice pressed through its action is chosen as by a click: the others go off.
    auto* times = autoClick->findChild<QAbstractButton*>("btnRepeatTimes");
    auto* untilStopped = autoClick->findChild<QAbstractButton*>("btnUtilStop");
    ASSERT_TRUE(untilStopped->isChecked());
    QAccessibleInterface* choice = accessible(times);
    EXPECT_FALSE(choice->state().checked);
    choice->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(times->isChecked());
    EXPECT_TRUE(choice->state().checked);
    EXPECT_FALSE(untilStopped->isChecked());
}

// Each form control at its window's default size: inside its parent, and at least as large as
// it asks to be (a field or a table at least its minimum: its text scrolls; a group at least
// its minimum: its controls are checked one by one).
void expectFullyVisible(QWidget* window, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    int checked = 0;
    for (QWidget* w : formWidgets(window)) {
        if (!isControl(w) && !qobject_cast<QLabel*>(w) && !qobject_cast<QGroupBox*>(w))
            continue;
        const std::string id = std::string(w->metaObject()->className()) + " " +
                               w->objectName().toStdString() + " '" + nameOf(w) + "'";
        ++checked;
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
            << id << " at " << w->geometry().x() << "," << w->geometry().y() << " " << w->width()
            << "x" << w->height() << " in " << w->parentWidget()->width() << "x"
            << w->parentWidget()->height();
        QSize least = w->sizeHint();
        if (qobject_cast<QLineEdit*>(w))
            least.setWidth(w->minimumSizeHint().width());
        else if (qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QGroupBox*>(w))
            least = w->minimumSizeHint();
        EXPECT_GE(w->width(), least.width()) << id;
        EXPECT_GE(w->height(), least.height()) << id;
    }
    EXPECT_GT(checked, 0);
}

void formsOnX() {
    Forms f;
    expectFullyVisible(f.home->window(), "auto-click tab");
    // The steppers' arrows take clicks where they are drawn.
    for (auto [stepperName, fieldName] :
         {std::pair{"stepperTimes", "textFieldTimes"}, std::pair{"stepperMins", "textFieldMins"}}) {
        SCOPED_TRACE(stepperName);
        auto* stepper = f.panel(0)->findChild<QWidget*>(stepperName);
        auto* field = f.panel(0)->findChild<QLineEdit*>(fieldName);
        const QPoint up(stepper->width() - 5, stepper->height() / 4);
        const QPoint down(stepper->width() - 5, stepper->height() * 3 / 4);
        QTest::mouseClick(stepper, Qt::LeftButton, {}, up);
        QTest::mouseClick(stepper, Qt::LeftButton, {}, up);
        EXPECT_EQ(field->text(), "2");
        QTest::mouseClick(stepper, Qt::LeftButton, {}, down);
        EXPECT_EQ(field->text(), "1");
    }
    f.showTab(1);
    expectFullyVisible(f.home->window(), "recorder tab");
    f.playback->makeKeyAndOrderFront();
    f.playback->center();
    expectFullyVisible(f.playback->window(), "playback window");
    f.picker->makeKeyAndOrderFront();
    expectFullyVisible(f.picker->window(), "picker window");
}

TEST(FormsOnScreen, EveryControlIsFullyVisibleAtTheDefaultWindowSize) {
    if (std::getenv(kChildVariable)) {
        formsOnX();
        return;
    }
    testsupport::runCurrentTestOnXcbInChild(kChildVariable);
}

} // namespace
