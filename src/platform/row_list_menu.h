#pragma once

#include "platform/menu.h"
#include "platform/table_view.h"

#include <cstddef>
#include <vector>

namespace platform {

// The context menu of a table that shows a list row by row: "Delete" takes out the row the menu
// was opened on, "Clear All" empties the list. A controller whose table shows such a list is the
// menu's delegate through this base and names the table and the list.
template <class Row> class RowListMenuDelegate : public MenuDelegate {
public:
    int numberOfItemsInMenu(Menu&) override { return 2; }

    // Opened away from the rows (or with no table), the menu keeps what the last rebuild gave
    // it: nothing before the first right-click on a row.
    void menuNeedsUpdate(Menu& menu) override {
        const TableView* table = rowListTable();
        if (!table || table->clickedRow() < 0)
            return;
        menu.removeAllItems();
        menu.addItem("Delete", [this] { deleteItem(); });
        menu.addItem("Clear All", [this] { clearAllItem(); });
    }

    // Removes the row the menu was opened on, when it is one of the list's, and reloads the
    // table.
    void deleteItem() {
        TableView* table = rowListTable();
        if (!table)
            return;
        std::vector<Row>& rows = rowList();
        const int r = table->clickedRow();
        if (r >= 0 && static_cast<std::size_t>(r) < rows.size())
            rows.erase(rows.begin() + r);
        table->reloadData();
    }

    // Empties the list, whichever row was clicked, and reloads the table.
    void clearAllItem() {
        rowList().clear();
        if (TableView* table = rowListTable())
            table->reloadData();
    }

protected:
    // Gives `table` an empty context menu, owned by `owner`, that this delegate rebuilds each
    // time it is about to open.
    void attachRowListMenu(TableView& table, QObject* owner) {
        auto* menu = new Menu(owner);
        menu->setDelegate(this);
        table.setMenu(menu);
    }

    // The table the menu belongs to (none once it has gone) and the list it shows.
    virtual TableView* rowListTable() = 0;
    virtual std::vector<Row>& rowList() = 0;
};

} // namespace platform
