#pragma once

// Editing a table's cells as a user does, through the view's own editors, and catching what Qt
// prints meanwhile.

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <ostream>

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}

namespace testsupport {

// Qt's warnings and errors while it lives; they still go to the handler before it.
class QtWarnings {
public:
    QtWarnings() : previous_(qInstallMessageHandler(&QtWarnings::handle)) { current() = this; }
    ~QtWarnings() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    QStringList messages;

private:
    static QtWarnings*& current() {
        static QtWarnings* c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        QtWarnings* self = current();
        if (!self)
            return;
        if (type != QtDebugMsg && type != QtInfoMsg)
            self->messages << text;
        if (self->previous_)
            self->previous_(type, context, text);
    }
    QtMessageHandler previous_;
};

// How an editor is left.
enum class Leave { enter, tab, clickOtherRow, focusElsewhere };

inline const char* leaveName(Leave how) {
    switch (how) {
    case Leave::enter:
        return "Enter";
    case Leave::tab:
        return "Tab";
    case Leave::clickOtherRow:
        return "click on another row";
    case Leave::focusElsewhere:
        return "focus to another control";
    }
    return "";
}

// Double-clicks the cell (scrolled into view first) and gives the line editor that opens.
inline QLineEdit* openEditor(QAbstractItemView& view, int row, int column) {
    const QModelIndex index = view.model()->index(row, column);
    view.scrollTo(index);
    // As a real double-click arrives: press, release, double-click, release.
    const QPoint at = view.visualRect(index).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
    return qobject_cast<QLineEdit*>(view.indexWidget(index));
}

// Leaves the open editor; `elsewhere` is a control outside the table that takes focus.
inline void leaveEditor(QAbstractItemView& view, QLineEdit& editor, Leave how, int otherRow,
                        QWidget* elsewhere) {
    switch (how) {
    case Leave::enter:
        QTest::keyClick(&editor, Qt::Key_Return);
        break;
    case Leave::tab:
        QTest::keyClick(&editor, Qt::Key_Tab);
        break;
    case Leave::clickOtherRow: {
        const QModelIndex other = view.model()->index(otherRow, 0);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(other).center());
        break;
    }
    case Leave::focusElsewhere:
        elsewhere->setFocus(Qt::MouseFocusReason);
        break;
    }
    QCoreApplication::processEvents();
}

// Replaces the editor's text as typing does (the editor opens with its text selected).
inline void typeInto(QLineEdit& editor, const QString& text) {
    editor.selectAll();
    if (text.isEmpty())
        QTest::keyClick(&editor, Qt::Key_Delete);
    else
        QTest::keyClicks(&editor, text);
}

} // namespace testsupport
