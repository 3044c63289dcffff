// The point list: picks, the table's cells and edits, the context menu.

#include "panel_fixture.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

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
