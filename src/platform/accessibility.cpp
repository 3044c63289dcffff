#include "platform/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace platform {

namespace {

// "&Save" reads "Save", "A && B" reads "A & B".
QString withoutMnemonic(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&'))
            text.remove(i, 1); // the character after it stays and is skipped
    }
    return text;
}

class PopUpButtonAccessible : public QAccessibleWidget {
public:
    explicit PopUpButtonAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // The name is the accessible name, else the text of the label whose buddy the box is (as
    // for any widget); the value is the chosen item.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                            : box()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = box()->isEditable();
        return s;
    }

    // The list of items, then the text field of an editable box.
    int childCount() const override { return editField() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && editField())
            return QAccessible::queryAccessibleInterface(editField());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (editField() && child->object() == editField())
            return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    QLineEdit* editField() const { return box()->isEditable() ? box()->lineEdit() : nullptr; }
};

// A radio button whose exclusiveness the code keeps (auto-exclusive off) is still a radio
// button; Qt would call it a check box. Pressing it is a click, as the user's.
class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(QRadioButton* b)
        : QAccessibleWidget(b, QAccessible::RadioButton) {}

    // Named by its own text, not by the group around it.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? withoutMnemonic(button()->text()) : name;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override {
        if (!widget()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() || action == toggleAction()) {
            if (widget()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QRadioButton* button() const { return static_cast<QRadioButton*>(widget()); }
};

// A widget with no interface of its own: a window when it is one, else a plain container.
class PlainWidgetAccessible : public QAccessibleWidget {
public:
    explicit PlainWidgetAccessible(QWidget* w) : QAccessibleWidget(w) {}
    QAccessible::Role role() const override {
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
    }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("QComboBox")) {
        if (auto* box = qobject_cast<QComboBox*>(object))
            return new PopUpButtonAccessible(box);
    } else if (className == QLatin1String("QRadioButton")) {
        if (auto* b = qobject_cast<QRadioButton*>(object); b && !b->autoExclusive())
            return new RadioButtonAccessible(b);
    } else if (className == QLatin1String("QWidget")) {
        return new PlainWidgetAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

void installAccessibleInterfaces() {
    static bool installed = false;
    // Factories installed later are asked first, so ours must come after QApplication's.
    if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QAccessible::installFactory(accessibleFactory);
    installed = true;
}

} // namespace platform
