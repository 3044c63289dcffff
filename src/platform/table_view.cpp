#include "platform/table_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMetaProperty>
#include <QStyledItemDelegate>
#include <QTimer>

namespace platform {

TableColumn::TableColumn(TableView* table, int logicalIndex, QString title, bool editable)
    : QObject(table), table_(table), logical_(logicalIndex), title_(std::move(title)),
      editable_(editable) {}

int TableColumn::indexInTable() const {
    if (!table_)
        return 0;
    const auto columns = table_->tableColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == this)
            return static_cast<int>(i);
    }
    return 0;
}

class TableModel : public QAbstractTableModel {
public:
    explicit TableModel(TableView* view) : QAbstractTableModel(view), view_(view) {}

    // The count as last reported to the view: Qt needs the change signalled before the count
    // moves, so a data source that grows between updates is only seen at the next one.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(view_->columns_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !view_->dataSource_ ||
            (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        TableColumn* column = view_->columnAtLogical(index.column());
        if (role == Qt::EditRole)
            return view_->dataSource_->editValueForTableColumn(*view_, column, index.row());
        return view_->dataSource_->objectValueForTableColumn(*view_, column, index.row());
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole || !view_->dataSource_)
            return false;
        view_->dataSource_->setObjectValue(*view_, value, view_->columnAtLogical(index.column()),
                                           index.row());
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!index.isValid())
            return f;
        TableColumn* col = view_->columnAtLogical(index.column());
        bool editable = col && col->isEditable();
        if (view_->dataSource_) {
            if (auto answer = view_->dataSource_->shouldEditTableColumn(*view_, col, index.row()))
                editable = *answer;
        }
        if (editable)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) {
            if (TableColumn* c = view_->columnAtLogical(section))
                return c->title();
        }
        return QAbstractTableModel::headerData(section, o, role);
    }
    void reset() {
        beginResetModel();
        rows_ = sourceRows();
        endResetModel();
    }
    void columnsChanged() { reset(); }
    // Every row asked for again without a reset, which would drop the scroll position, the
    // current cell, the selection and an editor that is closing right now: rows beyond the new
    // count are removed, the rest reported changed, new ones inserted at the end.
    void reload() {
        const int n = sourceRows();
        if (n < rows_) {
            beginRemoveRows({}, n, rows_ - 1);
            rows_ = n;
            endRemoveRows();
        }
        const int columns = columnCount({});
        if (rows_ > 0 && columns > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, columns - 1), {});
        if (n > rows_) {
            beginInsertRows({}, rows_, n - 1);
            rows_ = n;
            endInsertRows();
        }
    }
    // Takes in rows added at the end; fewer rows than before need a full reload.
    void appendRows() {
        const int n = sourceRows();
        if (n < rows_) {
            reload();
            return;
        }
        if (n == rows_)
            return;
        beginInsertRows({}, rows_, n - 1);
        rows_ = n;
        endInsertRows();
    }

private:
    int sourceRows() const {
        return view_->dataSource_ ? std::max(0, view_->dataSource_->numberOfRowsInTableView(*view_))
                                  : 0;
    }
    TableView* view_;
    int rows_ = 0;
};

namespace {

// Editors of the table's cells. An editor left without a change in it changes nothing: the
// controller's edit reads the typed text by its own rules, which need not give back the very
// value the editor started from. A reload that leaves the cell's value as it was keeps what the
// user has typed so far.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QVariant value = index.data(Qt::EditRole);
        const QVariant given = editor->property(kGiven);
        if (given.isValid() && given == value)
            return;
        QStyledItemDelegate::setEditorData(editor, index);
        editor->setProperty(kGiven, value);
        editor->setProperty(kStart, editorValue(editor));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const QVariant start = editor->property(kStart);
        if (start.isValid() && start == editorValue(editor))
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    static constexpr const char* kGiven = "_pfCellValue";
    static constexpr const char* kStart = "_pfEditorStart";

    static QVariant editorValue(const QWidget* editor) {
        const QMetaProperty user = editor->metaObject()->userProperty();
        return user.isValid() ? user.read(editor) : QVariant();
    }
};

} // namespace

TableView::TableView(QWidget* parent)
    : QTableView(parent), model_(new TableModel(this)), flushTimer_(new QTimer(this)) {
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    flushTimer_->setSingleShot(true);
    connect(flushTimer_, &QTimer::timeout, this, &TableView::flushPendingUpdates);
    // Cheap at 100,000 rows: fixed row heights, no per-row header sizing.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setStretchLastSection(true);
}

TableView::~TableView() = default;

void TableView::setColumns(const QStringList& titles, const std::vector<bool>& editable) {
    for (auto* c : columns_)
        c->deleteLater();
    columns_.clear();
    for (int i = 0; i < titles.size(); ++i) {
        const bool e = static_cast<size_t>(i) < editable.size() && editable[static_cast<size_t>(i)];
        columns_.push_back(new TableColumn(this, i, titles[i], e));
    }
    model_->columnsChanged();
}

std::vector<TableColumn*> TableView::tableColumns() const {
    std::vector<TableColumn*> out(columns_.size(), nullptr);
    for (auto* c : columns_) {
        const int v = horizontalHeader()->visualIndex(c->logicalIndex());
        if (v >= 0 && static_cast<size_t>(v) < out.size())
            out[static_cast<size_t>(v)] = c;
    }
    std::erase(out, nullptr);
    return out;
}

TableColumn* TableView::columnAtLogical(int logical) const {
    if (logical < 0 || static_cast<size_t>(logical) >= columns_.size())
        return nullptr;
    return columns_[static_cast<size_t>(logical)];
}

void TableView::setDataSource(TableDataSource* ds) {
    dataSource_ = ds;
    model_->reset();
}

void TableView::reloadData() {
    appendPending_ = false;
    model_->reload();
}

void TableView::noteRowsAppended() {
    appendPending_ = true;
    const qint64 since = sinceAppend_.isValid() ? sinceAppend_.elapsed() : kAppendIntervalMs;
    scheduleFlush(static_cast<int>(std::max<qint64>(0, kAppendIntervalMs - since)));
}

void TableView::scheduleFlush(int delayMs) {
    if (flushTimer_->isActive() && flushTimer_->remainingTime() <= delayMs)
        return;
    flushTimer_->start(delayMs);
}

void TableView::flushPendingUpdates() {
    flushTimer_->stop();
    if (appendPending_) {
        appendPending_ = false;
        model_->appendRows();
        sinceAppend_.start();
    }
}

void TableView::openContextMenuForRow(int row, const QPoint& globalPos) {
    clickedRow_ = (row >= 0 && row < model_->rowCount({})) ? row : -1;
    if (menu_)
        menu_->popup(globalPos);
}

void TableView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex idx = indexAt(event->pos());
    openContextMenuForRow(idx.isValid() ? idx.row() : -1, event->globalPos());
    event->accept();
}

} // namespace platform
