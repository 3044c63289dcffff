// The point list: picks, the table's cells and edits, the context menu.

#include "panel_fixture.h"
#include "support/table_editing.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

using autoclicktest::PanelTest;

class PointListTest : public PanelTest {
protected:
    platform::TableView& table() { return *panel->tableView; }
    platform::TableColumn* column(int i) { return table().tableColumns().at(i); }
    QString cell(int row, int col) { return table().model()->index(row, col).data().toString(); }
    QStringList row(int r) { return {cell(r, 0), cell(r, 1), cell(r, 2)}; }
    void pick(double x, double y) {
        p.notifications.post(autoclick::PickPointNotificationName, platform::Point{x, y});
    }
    // A right-click on the table's rows area at the row (or below the rows with -1).
    void rightClick(int r) {
        QWidget* vp = table().viewport();
        const QPoint at = r >= 0 ? table().visualRect(table().model()->index(r, 0)).center()
                                 : QPoint(5, vp->height() - 3);
        QContextMenuEvent ev(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
        QApplication::sendEvent(vp, &ev);
    }
    platform::Menu& menu() { return *table().menu(); }
    void TearDown() override {
        if (panel && panel->tableView && table().menu())
            menu().qmenu()->close();
        PanelTest::TearDown();
    }
};

TEST_F(PointListTest, APickAppendsARowAndOtherObjectsAreIgnored) {
    pick(100.5, 200.25);
    ASSERT_EQ(table().model()->rowCount(), 1);
    EXPECT_EQ(row(0), (QStringList{"100.50", "200.25", "0.00"}));
    EXPECT_EQ(panel->dataArray.at(0), (autoclick::PickPoint{100.5, 200.25, 1, 0}));
    p.notifications.post(autoclick::PickPointNotificationName, QString("100,200"));
    p.notifications.post(autoclick::PickPointNotificationName, 42);
    p.notifications.post(autoclick::PickPointNotificationName);
    EXPECT_EQ(panel->dataArray.size(), 1u);
    pick(1, 2);
    EXPECT_EQ(row(1), (QStringList{"1.00", "2.00", "0.00"}));
}

TEST_F(PointListTest, DelayEditsReadMillisecondsByTheFloatRule) {
    struct Case {
        QVariant typed;
        double stored;
        const char* shown;
    };
    const std::vector<Case> cases{
        {QString("300"), 0.3, "300.00"},   {QString("1e3"), 1.0, "1000.00"},
        {QString("abc"), 0, "0.00"},       {QString(""), 0, "0.00"},
        {QString(" 5"), 0, "0.00"},        {QString("5 "), 0, "0.00"},
        {QString("-20"), -0.02, "-20.00"}, {QString("0x10"), 0.016, "16.00"},
        {QVariant(7), 0.25, "250.00"}, // not text: unchanged
    };
    pick(10, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toString().toStdString());
        panel->dataArray[0].delay = 0.25;
        panel->setObjectValue(table(), c.typed, column(2), 0);
        EXPECT_DOUBLE_EQ(panel->dataArray[0].delay, c.stored);
        EXPECT_EQ(cell(0, 2), c.shown);
        EXPECT_EQ(panel->dataArray[0].eventType, 1u);
    }
}

TEST_F(PointListTest, CoordinateEditsKeepThePointAndItsDelay) {
    pick(10, 20);
    panel->dataArray[0].delay = 0.25;
    panel->dataArray[0].eventType = 3;
    panel->setObjectValue(table(), QString("55"), column(0), 0);
    panel->setObjectValue(table(), QString("66"), column(1), 0);
    panel->setObjectValue(table(), QString("77"), nullptr, 0);
    panel->setObjectValue(table(), QString("88"), column(2), 5); // no such row
    EXPECT_EQ(panel->dataArray.at(0), (autoclick::PickPoint{10, 20, 1, 0.25}));
    EXPECT_EQ(row(0), (QStringList{"10.00", "20.00", "250.00"}));
    EXPECT_EQ(panel->dataArray.size(), 1u);
    EXPECT_TRUE(panel->shouldEditTableColumn(table(), column(0), 0).value_or(false));
}

TEST_F(PointListTest, EditorsStartAtFullPrecisionAndLeavingThemChangesNothing) {
    using testsupport::Leave;
    const autoclick::PickPoint point{100.123, 200.3, 1, 0.0125};
    const struct {
        int column;
        const char* start;
    } columns[] = {{0, "100.123"}, {1, "200.3"}, {2, "12.5"}};
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const auto& col : columns) {
        for (const Leave how :
             {Leave::enter, Leave::tab, Leave::clickOtherRow, Leave::focusElsewhere}) {
            SCOPED_TRACE(testing::Message() << "column " << col.column << ", " << leaveName(how));
            panel->dataArray = {{1, 1, 1, 0}, point, {3, 3, 1, 0}};
            table().reloadData();
            testsupport::QtWarnings warnings;
            QLineEdit* editor = testsupport::openEditor(table(), 1, col.column);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text(), QString(col.start));
            testsupport::leaveEditor(table(), *editor, how, 2, panel->startBtn);
            EXPECT_EQ(panel->dataArray[1], point);
            EXPECT_EQ(row(1), (QStringList{"100.12", "200.30", "12.50"}));
            EXPECT_EQ(warnings.messages, QStringList());
        }
    }
}

TEST_F(PointListTest, ATypedDelayDeepInALongListKeepsScrollCurrentCellAndSelection) {
    window->resize(700, 700);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (int i = 0; i < 1000; ++i)
        addPoint(i, i, 0);
    table().reloadData();
    QCoreApplication::processEvents(); // the table lays out its new rows
    QSignalSpy resets(table().model(), &QAbstractItemModel::modelReset);
    testsupport::QtWarnings warnings;
    const QModelIndex cell800 = table().model()->index(799, 0);
    table().scrollTo(cell800, QAbstractItemView::PositionAtCenter);
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().visualRect(cell800).center());
    const int scrolled = table().verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QLineEdit* editor = testsupport::openEditor(table(), 799, 2);
    ASSERT_NE(editor, nullptr);
    testsupport::typeInto(*editor, "300");
    testsupport::leaveEditor(table(), *editor, testsupport::Leave::enter, 0, nullptr);

    EXPECT_DOUBLE_EQ(panel->dataArray[799].delay, 0.3);
    EXPECT_EQ(cell(799, 2), "300.00");
    EXPECT_EQ(table().verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(table().currentIndex(), table().model()->index(799, 2));
    const QModelIndexList selected = table().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 799);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(warnings.messages, QStringList());
}

TEST_F(PointListTest, APickWhileADelayIsTypedKeepsTheTypingAndTheEditor) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    pick(10, 20);
    testsupport::QtWarnings warnings;
    QLineEdit* editor = testsupport::openEditor(table(), 0, 2);
    ASSERT_NE(editor, nullptr);
    testsupport::typeInto(*editor, "12");
    pick(30, 40); // every row reloaded, the edited one unchanged
    ASSERT_EQ(table().indexWidget(table().model()->index(0, 2)), editor);
    EXPECT_EQ(editor->text(), "12");
    testsupport::leaveEditor(table(), *editor, testsupport::Leave::enter, 0, nullptr);
    EXPECT_EQ(panel->dataArray.at(0), (autoclick::PickPoint{10, 20, 1, 0.012}));
    EXPECT_EQ(row(1), (QStringList{"30.00", "40.00", "0.00"}));
    EXPECT_EQ(warnings.messages, QStringList());
}

TEST_F(PointListTest, ColumnsCountByPositionAndExtraColumnsAreEmpty) {
    pick(1, 2);
    panel->dataArray[0].delay = 0.003;
    table().setColumns({"x", "y", "delay", "more"}, {true, true, true, true});
    EXPECT_EQ(row(0), (QStringList{"1.00", "2.00", "3.00"}));
    EXPECT_FALSE(table().model()->index(0, 3).data().isValid());
    EXPECT_FALSE(panel->objectValueForTableColumn(table(), nullptr, 0).isValid());
    EXPECT_FALSE(panel->objectValueForTableColumn(table(), column(0), 1).isValid());
    // The column dragged to the front is column 0 and shows x.
    table().horizontalHeader()->moveSection(2, 0);
    EXPECT_EQ(autoclick::AutoClickViewController::columnIndex(table().columnAtLogical(2)), 0);
    EXPECT_EQ(autoclick::AutoClickViewController::columnIndex(nullptr), 0);
    EXPECT_EQ(cell(0, 2), "1.00");
}

TEST_F(PointListTest, DeleteRemovesTheClickedRowThroughTheContextMenu) {
    pick(1, 1);
    pick(2, 2);
    pick(3, 3);
    rightClick(1);
    EXPECT_EQ(table().clickedRow(), 1);
    const auto actions = menu().qmenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Delete");
    EXPECT_EQ(actions[1]->text(), "Clear All");
    actions[0]->trigger();
    ASSERT_EQ(table().model()->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "1.00");
    EXPECT_EQ(cell(1, 0), "3.00");
}

TEST_F(PointListTest, TheMenuIsRebuiltOnlyFromARightClickOnARow) {
    pick(1, 1);
    pick(2, 2);
    EXPECT_EQ(panel->numberOfItemsInMenu(menu()), 2);
    rightClick(-1);
    EXPECT_EQ(table().clickedRow(), -1);
    EXPECT_EQ(menu().numberOfItems(), 0);
    rightClick(0);
    menu().qmenu()->close();
    rightClick(-1);
    EXPECT_EQ(menu().itemTitles(), (QStringList{"Delete", "Clear All"}));
    menu().performItem(0); // Delete below the rows removes nothing
    EXPECT_EQ(panel->dataArray.size(), 2u);
    menu().performItem(1);
    EXPECT_TRUE(panel->dataArray.empty());
    EXPECT_EQ(table().model()->rowCount(), 0);
    panel->clearAllItem(); // on an empty list
    EXPECT_TRUE(panel->dataArray.empty());
}

} // namespace
