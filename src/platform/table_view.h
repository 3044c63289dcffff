#pragma once

#include "platform/menu.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QVariant>

#include <optional>
#include <vector>

namespace platform {

class TableView;

class TableColumn : public QObject {
    Q_OBJECT
public:
    TableColumn(TableView* table, int logicalIndex, QString title, bool editable);
    TableView* tableView() const { return table_; }
    int logicalIndex() const { return logical_; }
    const QString& title() const { return title_; }
    bool isEditable() const { return editable_; }
    // Position among its table's columns in their on-screen order; 0 when the table is gone or
    // does not list it.
    int indexInTable() const;

private:
    QPointer<TableView> table_;
    int logical_;
    QString title_;
    bool editable_;
};

// What a controller answers for its table: rows, cell values (an invalid QVariant shows an empty
// cell), edits (the typed text as a QString) and, optionally, editability and what a cell's
// editor starts with.
class TableDataSource {
public:
    virtual ~TableDataSource() = default;
    virtual int numberOfRowsInTableView(TableView& table) = 0;
    virtual QVariant objectValueForTableColumn(TableView& table, TableColumn* column, int row) = 0;
    // The text a cell's editor opens with: what the column's edit takes for the cell's value,
    // where that is not what the cell shows. By default the cell's value.
    virtual QVariant editValueForTableColumn(TableView& table, TableColumn* column, int row) {
        return objectValueForTableColumn(table, column, row);
    }
    virtual void setObjectValue(TableView& table, const QVariant& value, TableColumn* column,
                                int row) {
        (void)table, (void)value, (void)column, (void)row;
    }
    // None: the column's own setting decides.
    virtual std::optional<bool> shouldEditTableColumn(TableView& table, TableColumn* column,
                                                      int row) {
        (void)table, (void)column, (void)row;
        return std::nullopt;
    }
};

class TableModel;

// A table over a data source. Columns are set up by the layout; the data source finds a column
// by its position in `tableColumns()`, the columns in their current on-screen order.
class TableView : public QTableView {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    void setColumns(const QStringList& titles, const std::vector<bool>& editable);
    std::vector<TableColumn*> tableColumns() const;
    TableColumn* columnAtLogical(int logical) const;

    void setDataSource(TableDataSource* ds);
    TableDataSource* dataSource() const { return dataSource_; }
    void setTableDelegate(QObject* d) { tableDelegate_ = d; }
    QObject* tableDelegate() const { return tableDelegate_; }

    void setMenu(Menu* menu) { menu_ = menu; }
    Menu* menu() const { return menu_; }

    // Asks for every row again. Rows the count keeps stay where they are, as do the scroll
    // position, the current cell, the selection and an open editor; only rows beyond the new
    // count go, and new ones come at the end.
    void reloadData();
    // Rows were added at the end of the data source and no other row changed. The table takes
    // them in without a reset (the cost does not grow with the rows already there), all that came
    // meanwhile in one step: on the next pass of the loop, but no sooner than a frame
    // (kAppendIntervalMs) after it last took rows in, since each take-in repaints the table. A
    // later full reload covers them too.
    void noteRowsAppended();
    static constexpr int kAppendIntervalMs = 16;
    // Takes in pending appended rows now, as the next pass of the loop would.
    void flushPendingUpdates();
    // The row under the right-click that opened the context menu; -1 when not on a row.
    int clickedRow() const { return clickedRow_; }
    // Opens the context menu as a right-click at `row` would (-1: below the rows).
    void openContextMenuForRow(int row, const QPoint& globalPos = {});

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class TableModel;
    TableModel* model_;
    TableDataSource* dataSource_ = nullptr;
    QPointer<QObject> tableDelegate_;
    QPointer<Menu> menu_;
    std::vector<TableColumn*> columns_;
    int clickedRow_ = -1;
    bool appendPending_ = false;
    QTimer* flushTimer_;
    QElapsedTimer sinceAppend_; // since rows were last taken in
    void scheduleFlush(int delayMs);
};

} // namespace platform
