#include "Base.DataSetGrid.h"

#include "Base.BandedHeader.h"
#include "Zo.DateTime.h"
#include "Zo.Dialogs.h"
#include "Zo.Widgets.ActionList.h"
#include "Zo.Widgets.GridFooter.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QCollator>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Holds back the deletion that an editor is given while its value is committed, until the commit is over:
// the model may wait for a lookup there in an event loop of its own, where a deletion the editor was given
// (the rows reset meanwhile) would run while the view still uses the editor.
class TEditorDeletionGuard : public QObject
{
public:
    explicit TEditorDeletionGuard(QWidget* AEditor) : FEditor(AEditor)
    {
        if (AEditor)
            AEditor->installEventFilter(this);
    }
    ~TEditorDeletionGuard() override
    {
        if (!FEditor)
            return;
        FEditor->removeEventFilter(this);
        if (FHeld)
            FEditor->deleteLater();
    }
    TEditorDeletionGuard(const TEditorDeletionGuard&) = delete;
    TEditorDeletionGuard& operator=(const TEditorDeletionGuard&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() != QEvent::DeferredDelete)
            return false;
        FHeld = true;
        return true;
    }

private:
    QPointer<QWidget> FEditor;
    bool FHeld = false;
};

// The grid's view: in a grid that edits, Tab and Shift+Tab (and Enter, through the grid) go from one cell the
// user can change to the next, over read-only and calculated ones (text typed in a read-only cell would be
// lost without a word), from a row's last one on to the next row's first, and from the last row to the
// new-item row; never round from the last row to the first (nor back), where what is typed next would go
// over another row's value: past the ends the focus leaves the grid. Typing into the new-item row (or F2, or
// a double click) starts a row of the dataset first, and the editor opens on that row.
class TDataSetGridView : public QTableView
{
public:
    using QTableView::QTableView;

    std::function<bool(const QModelIndex&)> IsNewItemRow;
    // Starts a row of the dataset from the new-item row: the cell of that row in the column, or none.
    std::function<QModelIndex(int AColumn)> StartNewRow;

    // The cell Enter goes to: the one Tab goes to, but never back round to the first row from the last cell.
    QModelIndex EnterTarget()
    {
        const QModelIndex current = currentIndex();
        const QModelIndex next = current.isValid() ? moveCursor(MoveNext, Qt::NoModifier) : QModelIndex();
        if (!next.isValid())
            return {};
        const QHeaderView* header = horizontalHeader();
        const bool ahead = next.row() > current.row()
                           || (next.row() == current.row()
                               && header->visualIndex(next.column()) > header->visualIndex(current.column()));
        return ahead ? next : QModelIndex();
    }

protected:
    void commitData(QWidget* AEditor) override
    {
        const TEditorDeletionGuard guard(AEditor);
        QTableView::commitData(AEditor);
    }

    // Tab or Enter in a cell editor whose next cell is the new-item row closes the editor there and opens
    // none on the new-item row: it starts no row until the user types into it.
    void closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) override
    {
        if (IsNewItemRow
            && (AHint == QAbstractItemDelegate::EditNextItem || AHint == QAbstractItemDelegate::EditPreviousItem))
            if (const QModelIndex target =
                    moveCursor(AHint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
                IsNewItemRow(target))
            {
                QTableView::closeEditor(AEditor, QAbstractItemDelegate::NoHint);
                setCurrentIndex(target);
                return;
            }
        QTableView::closeEditor(AEditor, AHint);
    }

    bool edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) override
    {
        if (!IsNewItemRow || !IsNewItemRow(AIndex))
            return QTableView::edit(AIndex, ATrigger, AEvent);
        // Arriving at the new-item row (Tab, a click) starts nothing; what the user types there does.
        if (ATrigger == AllEditTriggers || !(editTriggers() & ATrigger) || !(AIndex.flags() & Qt::ItemIsEditable)
            || !StartNewRow)
            return false;
        const QModelIndex row = StartNewRow(AIndex.column());
        return row.isValid() && QTableView::edit(row, ATrigger, AEvent);
    }

    QModelIndex moveCursor(CursorAction AAction, Qt::KeyboardModifiers AModifiers) override
    {
        // The dataset puts the current index on its row's first cell, which may be a hidden column (an
        // Id): from there the plain view moves nowhere. The keys move from the row's first shown cell.
        if (const QModelIndex current = currentIndex(); current.isValid() && isColumnHidden(current.column()))
            for (int visual = 0; visual < horizontalHeader()->count(); ++visual)
                if (const int column = horizontalHeader()->logicalIndex(visual); !isColumnHidden(column)) {
                    selectionModel()->setCurrentIndex(model()->index(current.row(), column),
                                                      QItemSelectionModel::NoUpdate);
                    break;
                }
        if (AAction == MoveHome || AAction == MoveEnd)
            if (const QModelIndex end = EndRow(AAction == MoveHome, AModifiers); end.isValid())
                return end;
        if ((AAction != MoveNext && AAction != MovePrevious) || editTriggers() == NoEditTriggers)
            return QTableView::moveCursor(AAction, AModifiers);
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return QTableView::moveCursor(AAction, AModifiers);
        // Whether a cell can change depends on its column only: a row and a half of steps finds one or none.
        QModelIndex index = current;
        for (int steps = 2 * model()->columnCount() + 1; steps > 0; --steps) {
            index = Step(index, AAction == MoveNext);
            if (!index.isValid() || Changeable(index))
                return index;
        }
        return {};
    }

private:
    // Ctrl+Home and Ctrl+End (in a list, Home and End) go to the first and the last row, in a grid that edits
    // to its first and last shown cell; the last row is the last of the dataset's rows, not the new-item row.
    QModelIndex EndRow(bool AFirst, Qt::KeyboardModifiers AModifiers) const
    {
        const bool list = editTriggers() == NoEditTriggers;
        if (!list && !(AModifiers & Qt::ControlModifier))
            return {};
        int row = -1;
        for (int r = 0; r < model()->rowCount(); ++r) {
            const int at = AFirst ? r : model()->rowCount() - 1 - r;
            if (!isRowHidden(at) && !(IsNewItemRow && IsNewItemRow(model()->index(at, 0)))) {
                row = at;
                break;
            }
        }
        if (row < 0)
            return {};
        const QHeaderView* header = horizontalHeader();
        int column = currentIndex().isValid() ? currentIndex().column() : -1;
        if (!list || column < 0 || isColumnHidden(column)) {
            column = -1;
            for (int v = 0; v < header->count() && column < 0; ++v)
                if (const int at = header->logicalIndex(AFirst || list ? v : header->count() - 1 - v);
                    !isColumnHidden(at))
                    column = at;
        }
        return column < 0 ? QModelIndex() : model()->index(row, column);
    }

    static bool Changeable(const QModelIndex& AIndex)
    {
        return AIndex.isValid() && (AIndex.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    }

    // The shown cell after (or before) AFrom in the order the user sees the columns, on to the next (or
    // previous) shown row; none past the first or the last row.
    QModelIndex Step(const QModelIndex& AFrom, bool AForward) const
    {
        const QHeaderView* header = horizontalHeader();
        const int rows = model()->rowCount();
        const int columns = model()->columnCount();
        int row = AFrom.row();
        int visual = header->visualIndex(AFrom.column());
        for (int steps = rows * columns; steps > 0; --steps) {
            visual += AForward ? 1 : -1;
            if (visual >= columns) {
                visual = 0;
                ++row;
            } else if (visual < 0) {
                visual = columns - 1;
                --row;
            }
            if (row < 0 || row >= rows)
                return {};
            const int column = header->logicalIndex(visual);
            if (!isColumnHidden(column) && !isRowHidden(row))
                return model()->index(row, column);
        }
        return {};
    }
};
void HandleGridError() { TDialogs::HandleException(std::current_exception()); }

bool IsWholeNumberField(const TField* AField)
{
    switch (AField->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}
} // namespace

// ---- New-item row

// The rows the view shows: those of the find panel's proxy and, in a grid that inserts, the new-item row after
// them, which is no row of the dataset until the user types into it. A row appended at the end of the rows
// is reported as the new-item row becoming that row (and a new-item row added after it), so that the cell the
// user is on, and its editor, stay on the row the typing goes into.
class TDataSetNewItemRowProxy : public QAbstractProxyModel
{
public:
    explicit TDataSetNewItemRowProxy(QObject* AParent) : QAbstractProxyModel(AParent) {}

    // What the cells of a column allow, for the new-item row (a column's cells allow the same).
    std::function<Qt::ItemFlags(int AColumn)> ColumnFlags;

    void setSourceModel(QAbstractItemModel* ASource) override
    {
        beginResetModel();
        QAbstractProxyModel::setSourceModel(ASource);
        connect(ASource, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(ASource, &QAbstractItemModel::modelReset, this, [this] {
            FSourceRows = sourceModel()->rowCount();
            endResetModel();
        });
        connect(ASource, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex&, int AFirst, int ALast) {
                    FBecomes = FShown && AFirst == FSourceRows;
                    beginInsertRows({}, AFirst + (FBecomes ? 1 : 0), ALast + (FBecomes ? 1 : 0));
                });
        connect(ASource, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int AFirst, int ALast) {
            FSourceRows = sourceModel()->rowCount();
            endInsertRows();
            if (FBecomes && columnCount() > 0)
                emit dataChanged(index(AFirst, 0), index(ALast, columnCount() - 1));
            FBecomes = false;
        });
        connect(ASource, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int AFirst, int ALast) { beginRemoveRows({}, AFirst, ALast); });
        connect(ASource, &QAbstractItemModel::rowsRemoved, this, [this] {
            FSourceRows = sourceModel()->rowCount();
            endRemoveRows();
        });
        connect(ASource, &QAbstractItemModel::columnsAboutToBeInserted, this,
                [this](const QModelIndex&, int AFirst, int ALast) { beginInsertColumns({}, AFirst, ALast); });
        connect(ASource, &QAbstractItemModel::columnsInserted, this, [this] { endInsertColumns(); });
        connect(ASource, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                [this](const QModelIndex&, int AFirst, int ALast) { beginRemoveColumns({}, AFirst, ALast); });
        connect(ASource, &QAbstractItemModel::columnsRemoved, this, [this] { endRemoveColumns(); });
        connect(ASource, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& ATopLeft, const QModelIndex& ABottomRight, const QList<int>& ARoles) {
                    emit dataChanged(mapFromSource(ATopLeft), mapFromSource(ABottomRight), ARoles);
                });
        connect(ASource, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
        connect(ASource, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { LayoutAboutToBeChanged(); });
        connect(ASource, &QAbstractItemModel::layoutChanged, this, [this] { LayoutChanged(); });
        FSourceRows = ASource->rowCount();
        endResetModel();
    }

    void SetShown(bool AShown)
    {
        if (AShown == FShown || !sourceModel())
            return;
        const int row = FSourceRows;
        if (AShown) {
            beginInsertRows({}, row, row);
            FShown = true;
            endInsertRows();
        } else {
            beginRemoveRows({}, row, row);
            FShown = false;
            endRemoveRows();
        }
    }
    bool IsShown() const { return FShown; }
    bool IsNewItemRow(const QModelIndex& AIndex) const
    {
        return FShown && AIndex.isValid() && AIndex.model() == this && AIndex.row() == FSourceRows;
    }
    QModelIndex NewItemRowCell(int AColumn) const { return FShown ? index(FSourceRows, AColumn) : QModelIndex(); }

    QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = {}) const override
    {
        if (AParent.isValid() || ARow < 0 || AColumn < 0 || ARow >= rowCount() || AColumn >= columnCount())
            return {};
        return createIndex(ARow, AColumn);
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& AParent = {}) const override
    {
        return AParent.isValid() ? 0 : FSourceRows + (FShown ? 1 : 0);
    }
    int columnCount(const QModelIndex& AParent = {}) const override
    {
        return AParent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
    }
    QModelIndex mapToSource(const QModelIndex& AIndex) const override
    {
        if (!AIndex.isValid() || !sourceModel() || AIndex.row() >= FSourceRows)
            return {};
        return sourceModel()->index(AIndex.row(), AIndex.column());
    }
    QModelIndex mapFromSource(const QModelIndex& ASource) const override
    {
        return ASource.isValid() ? createIndex(ASource.row(), ASource.column()) : QModelIndex();
    }
    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        if (IsNewItemRow(AIndex))
            return ARole == TDataSetGrid::NewItemRowRole ? QVariant(true) : QVariant();
        return QAbstractProxyModel::data(AIndex, ARole);
    }
    void multiData(const QModelIndex& AIndex, QModelRoleDataSpan ARoleDataSpan) const override
    {
        if (const QModelIndex source = mapToSource(AIndex); source.isValid()) {
            sourceModel()->multiData(source, ARoleDataSpan);
            return;
        }
        QAbstractProxyModel::multiData(AIndex, ARoleDataSpan);
    }
    // The new-item row takes no value itself: typing into it starts a row of the dataset first (the view).
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override
    {
        return !IsNewItemRow(AIndex) && QAbstractProxyModel::setData(AIndex, AValue, ARole);
    }
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override
    {
        if (IsNewItemRow(AIndex))
            return ColumnFlags ? ColumnFlags(AIndex.column()) : Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        return QAbstractProxyModel::flags(AIndex);
    }
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        if (!sourceModel())
            return {};
        if (AOrientation == Qt::Vertical && ASection >= FSourceRows)
            return {};
        return sourceModel()->headerData(ASection, AOrientation, ARole);
    }
    void sort(int AColumn, Qt::SortOrder AOrder) override
    {
        if (sourceModel())
            sourceModel()->sort(AColumn, AOrder);
    }
    QModelIndex sibling(int ARow, int AColumn, const QModelIndex&) const override { return index(ARow, AColumn); }
    bool hasChildren(const QModelIndex& AParent) const override { return !AParent.isValid(); }

private:
    // A reordering of the rows (a sort) moves the view's cells with their rows; the new-item row stays last.
    void LayoutAboutToBeChanged()
    {
        emit layoutAboutToBeChanged();
        FLayoutIndexes = persistentIndexList();
        FLayoutSources.clear();
        for (const QModelIndex& index : std::as_const(FLayoutIndexes))
            FLayoutSources.append(QPersistentModelIndex(mapToSource(index)));
    }
    void LayoutChanged()
    {
        FSourceRows = sourceModel()->rowCount();
        QModelIndexList to;
        for (qsizetype i = 0; i < FLayoutIndexes.size(); ++i) {
            const QPersistentModelIndex& source = FLayoutSources.at(i);
            if (source.isValid())
                to.append(mapFromSource(source));
            else
                to.append(FShown && FLayoutIndexes.at(i).row() >= 0 ? NewItemRowCell(FLayoutIndexes.at(i).column())
                                                                    : QModelIndex());
        }
        changePersistentIndexList(FLayoutIndexes, to);
        FLayoutIndexes.clear();
        FLayoutSources.clear();
        emit layoutChanged();
    }

    int FSourceRows = 0;
    bool FShown = false;
    bool FBecomes = false;
    QModelIndexList FLayoutIndexes;
    QList<QPersistentModelIndex> FLayoutSources;
};

// ---- Proxy

// The texts the find panel searches: per source row, the case-folded display text of each searched column.
struct TDataSetGridProxy::TFindTexts
{
    std::vector<int> Columns;
    std::vector<QString> Texts; // row by row, Columns.size() a row
    int Rows = 0;
};

// The values of the sort column, one per source row: a collation key for texts, a number for the rest (NaN
// for an empty value).
struct TDataSetGridProxy::TSortKeys
{
    int Column = -1;
    bool Text = false;
    std::vector<QCollatorSortKey> Keys;
    std::vector<double> Numbers;
    int Rows = 0;
    QCollator Collator;
    // Each row's place in the order (equal values share one), taken from the values when first needed after
    // a change, so that ordering the rows compares whole numbers.
    std::vector<int> Ranks;
    bool RanksValid = false;

    bool Less(int A, int B) const
    {
        if (Text)
            return Keys[std::size_t(A)].compare(Keys[std::size_t(B)]) < 0;
        const double a = Numbers[std::size_t(A)];
        const double b = Numbers[std::size_t(B)];
        if (std::isnan(a))
            return !std::isnan(b);
        return !std::isnan(b) && a < b;
    }

    void EnsureRanks()
    {
        if (RanksValid)
            return;
        std::vector<int> order(static_cast<std::size_t>(Rows));
        for (int row = 0; row < Rows; ++row)
            order[std::size_t(row)] = row;
        std::sort(order.begin(), order.end(), [this](int A, int B) { return Less(A, B); });
        Ranks.assign(std::size_t(Rows), 0);
        int rank = 0;
        for (std::size_t at = 0; at < order.size(); ++at) {
            if (at > 0 && Less(order[at - 1], order[at]))
                ++rank;
            Ranks[std::size_t(order[at])] = rank;
        }
        RanksValid = true;
    }
};

namespace {

bool GridIsTextField(const TField* AField)
{
    switch (AField->DataType()) {
    case ftString:
    case ftWideString:
    case ftMemo:
        return true;
    default:
        return false;
    }
}

// A cell's value as a number to order by: numbers as they are, dates and times as their day counts, a
// Boolean as 0 or 1; NaN when empty.
double GridSortNumber(const QVariant& AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    const int type = AValue.metaType().id();
    if (type == qMetaTypeId<TDateTime>())
        return AValue.value<TDateTime>().Value();
    if (type == qMetaTypeId<TDate>())
        return AValue.value<TDate>().Value();
    if (type == qMetaTypeId<TTime>())
        return AValue.value<TTime>().Value();
    bool ok = false;
    const double number = AValue.toDouble(&ok);
    return ok ? number : std::numeric_limits<double>::quiet_NaN();
}

// Portuguese order without case; the digits within a text by their number ("OP 9" before "OP 10", item
// "7.2" before "7.10").
QCollator GridCollator()
{
    QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}
} // namespace

TDataSetGridProxy::TDataSetGridProxy(QObject* AParent) : QSortFilterProxyModel(AParent)
{
    setSortRole(TDataSetTableModel::ValueRole);
}

TDataSetGridProxy::~TDataSetGridProxy() = default;

void TDataSetGridProxy::setSourceModel(QAbstractItemModel* ASourceModel)
{
    // Connected before the base connects its own handlers, so that what was prepared follows a change of the
    // rows before the base filters and sorts the changed rows.
    for (const QMetaObject::Connection& connection : std::as_const(FSourceConnections))
        disconnect(connection);
    FSourceConnections.clear();
    DropPrepared();
    if (ASourceModel) {
        const auto drop = [this] { DropPrepared(); };
        FSourceConnections << connect(ASourceModel, &QAbstractItemModel::modelReset, this, drop)
                           << connect(ASourceModel, &QAbstractItemModel::layoutChanged, this, drop)
                           << connect(ASourceModel, &QAbstractItemModel::rowsMoved, this, drop)
                           << connect(ASourceModel, &QAbstractItemModel::columnsInserted, this, drop)
                           << connect(ASourceModel, &QAbstractItemModel::columnsRemoved, this, drop)
                           << connect(ASourceModel, &QAbstractItemModel::columnsMoved, this, drop)
                           << connect(ASourceModel, &QAbstractItemModel::rowsInserted, this,
                                      [this](const QModelIndex& AParent, int AFirst, int ALast) {
                                          if (!AParent.isValid())
                                              SourceRowsInserted(AFirst, ALast);
                                      })
                           << connect(ASourceModel, &QAbstractItemModel::rowsRemoved, this,
                                      [this](const QModelIndex& AParent, int AFirst, int ALast) {
                                          if (!AParent.isValid())
                                              SourceRowsRemoved(AFirst, ALast);
                                      })
                           << connect(ASourceModel, &QAbstractItemModel::dataChanged, this,
                                      [this](const QModelIndex& ATopLeft, const QModelIndex& ABottomRight) {
                                          if (ATopLeft.isValid() && !ATopLeft.parent().isValid())
                                              SourceDataChanged(ATopLeft.row(), ABottomRight.row());
                                      });
    }
    QSortFilterProxyModel::setSourceModel(ASourceModel);
}

void TDataSetGridProxy::DropPrepared()
{
    FFind.reset();
    FSort.reset();
}

void TDataSetGridProxy::SetFindText(const QString& AText)
{
    if (AText == FFindText)
        return;
    FFindText = AText;
    const QString needle = AText.trimmed().toCaseFolded();
    if (needle == FNeedle)
        return;
    FNeedle = needle;
    // One pass over the rows and one change of the layout for the view (filtering the rows away range by
    // range would tell the view, the footer and the navigator of every range).
    invalidate();
    emit FindTextApplied(AText);
}

std::vector<int> TDataSetGridProxy::SearchedColumns() const
{
    std::vector<int> columns;
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return columns;
    const auto* model = qobject_cast<const TDataSetTableModel*>(source);
    for (int column = 0; column < source->columnCount(); ++column) {
        if (IsColumnHidden && IsColumnHidden(column))
            continue;
        // Check boxes and pictures show no text.
        if (model)
            if (const TField* field = model->ColumnField(column);
                field && (field->DataType() == ftBoolean || TField::IsBlobType(field->DataType())))
                continue;
        columns.push_back(column);
    }
    return columns;
}

void TDataSetGridProxy::SearchedColumnsChanged()
{
    if (FFind && FFind->Columns == SearchedColumns())
        return;
    FFind.reset();
    if (!FNeedle.isEmpty())
        invalidate();
}

void TDataSetGridProxy::FillFindTexts(int AFirst, int ALast, bool AInsert) const
{
    const QAbstractItemModel* source = sourceModel();
    const std::size_t width = FFind->Columns.size();
    std::vector<QString> texts;
    texts.reserve(std::size_t(ALast - AFirst + 1) * width);
    for (int row = AFirst; row <= ALast; ++row)
        for (const int column : FFind->Columns)
            texts.push_back(source->index(row, column).data(Qt::DisplayRole).toString().toCaseFolded());
    const auto at = FFind->Texts.begin() + std::ptrdiff_t(std::size_t(AFirst) * width);
    if (AInsert) {
        FFind->Texts.insert(at, std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
        FFind->Rows += ALast - AFirst + 1;
    } else
        std::move(texts.begin(), texts.end(), at);
}

void TDataSetGridProxy::EnsureFindTexts() const
{
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    if (FFind && FFind->Rows == rows)
        return;
    FFind = std::make_unique<TFindTexts>();
    FFind->Columns = SearchedColumns();
    if (rows > 0)
        FillFindTexts(0, rows - 1, true);
}

void TDataSetGridProxy::FillSortKeys(int AFirst, int ALast, bool AInsert) const
{
    const QAbstractItemModel* source = sourceModel();
    TSortKeys& sort = *FSort;
    const std::size_t count = std::size_t(ALast - AFirst + 1);
    if (sort.Text) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(count);
        for (int row = AFirst; row <= ALast; ++row)
            keys.push_back(sort.Collator.sortKey(source->index(row, sort.Column).data(Qt::DisplayRole).toString()));
        const auto at = sort.Keys.begin() + AFirst;
        if (AInsert)
            sort.Keys.insert(at, keys.begin(), keys.end());
        else
            std::copy(keys.begin(), keys.end(), at);
    } else {
        std::vector<double> numbers;
        numbers.reserve(count);
        for (int row = AFirst; row <= ALast; ++row)
            numbers.push_back(GridSortNumber(source->index(row, sort.Column).data(TDataSetTableModel::ValueRole)));
        const auto at = sort.Numbers.begin() + AFirst;
        if (AInsert)
            sort.Numbers.insert(at, numbers.begin(), numbers.end());
        else
            std::copy(numbers.begin(), numbers.end(), at);
    }
    if (AInsert)
        sort.Rows += int(count);
    sort.RanksValid = false;
}

void TDataSetGridProxy::EnsureSortKeys(int AColumn) const
{
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    if (FSort && FSort->Column == AColumn && FSort->Rows == rows)
        return;
    FSort = std::make_unique<TSortKeys>(TSortKeys{AColumn, false, {}, {}, 0, GridCollator(), {}, false});
    if (const auto* model = qobject_cast<const TDataSetTableModel*>(sourceModel()))
        if (const TField* field = model->ColumnField(AColumn))
            FSort->Text = GridIsTextField(field);
    if (rows > 0)
        FillSortKeys(0, rows - 1, true);
}

void TDataSetGridProxy::SourceRowsInserted(int AFirst, int ALast)
{
    if (FFind && AFirst <= FFind->Rows)
        FillFindTexts(AFirst, ALast, true);
    else
        FFind.reset();
    if (FSort && AFirst <= FSort->Rows)
        FillSortKeys(AFirst, ALast, true);
    else
        FSort.reset();
}

void TDataSetGridProxy::SourceRowsRemoved(int AFirst, int ALast)
{
    if (FFind && ALast < FFind->Rows) {
        const std::size_t width = FFind->Columns.size();
        const auto begin = FFind->Texts.begin();
        FFind->Texts.erase(begin + std::ptrdiff_t(std::size_t(AFirst) * width),
                           begin + std::ptrdiff_t(std::size_t(ALast + 1) * width));
        FFind->Rows -= ALast - AFirst + 1;
    } else
        FFind.reset();
    if (FSort && ALast < FSort->Rows) {
        if (FSort->Text)
            FSort->Keys.erase(FSort->Keys.begin() + AFirst, FSort->Keys.begin() + ALast + 1);
        else
            FSort->Numbers.erase(FSort->Numbers.begin() + AFirst, FSort->Numbers.begin() + ALast + 1);
        // The places of the rows left keep their order.
        if (FSort->RanksValid)
            FSort->Ranks.erase(FSort->Ranks.begin() + AFirst, FSort->Ranks.begin() + ALast + 1);
        FSort->Rows -= ALast - AFirst + 1;
    } else
        FSort.reset();
}

void TDataSetGridProxy::SourceDataChanged(int AFirst, int ALast)
{
    if (FFind && ALast < FFind->Rows)
        FillFindTexts(AFirst, ALast, false);
    else
        FFind.reset();
    if (FSort && ALast < FSort->Rows)
        FillSortKeys(AFirst, ALast, false);
    else
        FSort.reset();
}

void TDataSetGridProxy::multiData(const QModelIndex& AIndex, QModelRoleDataSpan ARoleDataSpan) const
{
    // The roles of a cell go to the dataset model in one call, as the delegates ask for them (the default
    // asks the source once per role).
    if (QAbstractItemModel* source = sourceModel(); source && AIndex.isValid()) {
        source->multiData(mapToSource(AIndex), ARoleDataSpan);
        return;
    }
    QSortFilterProxyModel::multiData(AIndex, ARoleDataSpan);
}

bool TDataSetGridProxy::filterAcceptsRow(int ASourceRow, const QModelIndex& ASourceParent) const
{
    if (FNeedle.isEmpty() || ASourceParent.isValid())
        return true;
    EnsureFindTexts();
    const std::size_t width = FFind->Columns.size();
    if (ASourceRow < 0 || ASourceRow >= FFind->Rows)
        return false;
    const QString* texts = FFind->Texts.data() + std::size_t(ASourceRow) * width;
    for (std::size_t column = 0; column < width; ++column)
        if (texts[column].contains(FNeedle))
            return true;
    return false;
}

bool TDataSetGridProxy::lessThan(const QModelIndex& ALeft, const QModelIndex& ARight) const
{
    if (ALeft.column() != ARight.column() || ALeft.model() != sourceModel())
        return QSortFilterProxyModel::lessThan(ALeft, ARight);
    EnsureSortKeys(ALeft.column());
    const int left = ALeft.row();
    const int right = ARight.row();
    if (left < 0 || right < 0 || left >= FSort->Rows || right >= FSort->Rows)
        return false;
    FSort->EnsureRanks();
    return FSort->Ranks[std::size_t(left)] < FSort->Ranks[std::size_t(right)];
}

// ---- Options

QString TDataSetGridOptions::DefaultInfoText(bool AActive, int APosition, int ACount)
{
    return AActive ? QStringLiteral("Registro %1 de %2").arg(APosition).arg(ACount) : QString();
}

// ---- Grid

TDataSetGrid::TDataSetGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, QWidget* AParent)
    : TDataSetGrid(ADataSet, AColumns, TDataSetGridOptions(), AParent)
{}

TDataSetGrid::TDataSetGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns,
                           const TDataSetGridOptions& AOptions, QWidget* AParent)
    : QWidget(AParent), FDataSet(ADataSet), FOptions(AOptions), FColumns(AColumns)
{
    if (!FOptions.InfoText)
        FOptions.InfoText = &TDataSetGridOptions::DefaultInfoText;
    Build(AColumns);
}

void TDataSetGrid::Build(const QList<TDataSetColumn>& AColumns)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    FFindPanel = NewFindPanel(this);
    layout->addWidget(FFindPanel);

    FModel = new TDataSetTableModel(FDataSet, this);
    FModel->SetColumns(AColumns);
    FModel->OnError = [](const std::exception&) { HandleGridError(); };
    FProxy = new TDataSetGridProxy(this);
    FProxy->setSourceModel(FModel);
    if (FOptions.FindScope == TDataSetGridOptions::TFindScope::VisibleColumns)
        FProxy->IsColumnHidden = [this](int AColumn) { return IsColumnHiddenAt(AColumn); };

    FNewItemRow = new TDataSetNewItemRowProxy(this);
    FNewItemRow->ColumnFlags = [this](int AColumn) { return FModel->ColumnFlags(AColumn); };
    FNewItemRow->setSourceModel(FProxy);

    auto* view = new TDataSetGridView(this);
    view->IsNewItemRow = [this](const QModelIndex& AIndex) { return FNewItemRow->IsNewItemRow(AIndex); };
    view->StartNewRow = [this](int AColumn) { return StartNewRow(AColumn); };
    FView = view;
    FView->setObjectName(FOptions.ViewObjectName);
    FHeader = new TBandedHeader(FView);
    FHeader->setObjectName(QStringLiteral("BandedHeader"));
    FView->setHorizontalHeader(FHeader);
    FView->setModel(FNewItemRow);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setEditTriggers(FOptions.ReadOnly ? QAbstractItemView::NoEditTriggers : FOptions.EditTriggers);
    FView->verticalHeader()->setDefaultSectionSize(22);
    FView->verticalHeader()->setVisible(FOptions.RowIndicator);
    FHeader->setStretchLastSection(!FOptions.FitColumnsToContents);
    if (FOptions.Sortable) {
        FHeader->setSortIndicator(-1, Qt::AscendingOrder);
        FView->setSortingEnabled(true);
        // The view sorts first (it connected before); then the current row, the one Enter opens, is
        // brought into sight wherever the new order put it.
        // A hidden column's cell is never scrolled to: the row is then sought in the column at the left edge.
        connect(FHeader, &QHeaderView::sortIndicatorChanged, this, [this] {
            QModelIndex current = FView->currentIndex();
            if (current.isValid() && FView->isColumnHidden(current.column()))
                current = current.siblingAtColumn(FHeader->logicalIndexAt(0));
            if (current.isValid())
                FView->scrollTo(current);
        });
    }
    if (FOptions.ColumnMenu) {
        FHeader->setSectionsMovable(true);
        FHeader->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(FHeader, &QWidget::customContextMenuRequested, this, &TDataSetGrid::ShowColumnsMenu);
    }
    FView->installEventFilter(this);
    FFindPanel->installEventFilter(this);
    layout->addWidget(FView, 1);

    // After a reset the column state (hidden columns, sizing modes, delegates, bands, sort) is applied
    // before the cursor row is selected: selecting it has the header lay out its sections, which measures
    // every row of the columns it sizes to their contents. Applied afterwards, it would have the header
    // measure them all again at the next paint.
    connect(FProxy, &QAbstractItemModel::modelReset, this, [this] { ApplyColumnState(); });
    FSync = new TDataSetCursorSync(FModel, FView->selectionModel(), this);
    FSync->OnError = [](const std::exception&) { HandleGridError(); };
    connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& ACurrent) { NewItemRowReached(ACurrent); });

    FNavigator = new QWidget(this);
    FNavigator->setObjectName(QStringLiteral("Navigator"));
    auto* navigator = new QHBoxLayout(FNavigator);
    navigator->setContentsMargins(0, 0, 0, 0);
    navigator->setSpacing(0);
    FInfo = new QLabel(FNavigator);
    FInfo->setObjectName(QStringLiteral("NavigatorInfo"));
    if (FOptions.InfoFirst) {
        FInfo->setContentsMargins(0, 0, 6, 0);
        navigator->addWidget(FInfo);
    }
    using O = TDataSetGridOptions;
    AddNavigatorButton(O::nbFirst, QStringLiteral("Primeiro"), QStringLiteral("acFirst"), QStyle::SP_MediaSkipBackward,
                       &TDataSetGrid::First);
    AddNavigatorButton(O::nbPrior, QStringLiteral("Anterior"), QStringLiteral("acPrior"), QStyle::SP_ArrowUp,
                       &TDataSetGrid::Prior);
    AddNavigatorButton(O::nbNext, QStringLiteral("Próximo"), QStringLiteral("acNext"), QStyle::SP_ArrowDown,
                       &TDataSetGrid::Next);
    AddNavigatorButton(O::nbLast, QStringLiteral("Último"), QStringLiteral("acLast"), QStyle::SP_MediaSkipForward,
                       &TDataSetGrid::Last);
    AddNavigatorButton(O::nbInsert, QStringLiteral("Inserir"), QStringLiteral("acInsert"), QStyle::SP_FileIcon,
                       &TDataSetGrid::InsertRow);
    AddNavigatorButton(O::nbDelete, QStringLiteral("Excluir"), QStringLiteral("acDelete"), QStyle::SP_TrashIcon,
                       &TDataSetGrid::DeleteRow);
    AddNavigatorButton(O::nbEdit, QStringLiteral("Editar"), QStringLiteral("acEdit"), QStyle::SP_FileDialogDetailedView,
                       &TDataSetGrid::EditRow);
    AddNavigatorButton(O::nbPost, QStringLiteral("Confirmar"), QStringLiteral("acPost"), QStyle::SP_DialogApplyButton,
                       &TDataSetGrid::PostRow);
    AddNavigatorButton(O::nbCancel, QStringLiteral("Cancelar"), QStringLiteral("acCancel"),
                       QStyle::SP_DialogCancelButton, &TDataSetGrid::CancelRow);

    auto* menuAction =
        new QAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Ações"), this);
    menuAction->setObjectName(QStringLiteral("acMenu"));
    connect(menuAction, &QAction::triggered, this, [this] {
        RunAction([this] {
            if (FPopupMenu)
                FPopupMenu->popup(QCursor::pos());
        });
    });
    FMenuButton = new QToolButton(FNavigator);
    FMenuButton->setObjectName(QStringLiteral("btMenu"));
    FMenuButton->setDefaultAction(menuAction);
    FMenuButton->setAutoRaise(true);
    FMenuButton->setFocusPolicy(Qt::NoFocus);
    FMenuButton->hide();
    navigator->addWidget(FMenuButton);
    if (!FOptions.InfoFirst) {
        FInfo->setContentsMargins(6, 0, 0, 0);
        navigator->addWidget(FInfo);
    }
    FInfo->setVisible(FOptions.ShowInfo);
    navigator->addStretch();
    layout->addWidget(FNavigator);

    // Every key shows at once; the rows are filtered once the typing pauses.
    FFindTimer = new QTimer(this);
    FFindTimer->setSingleShot(true);
    FFindTimer->setInterval(FindPauseMs);
    connect(FFindTimer, &QTimer::timeout, this, &TDataSetGrid::ApplyFind);
    connect(FFindPanel, &QLineEdit::textChanged, this, [this](const QString& AText) {
        if (AText.trimmed().isEmpty())
            ApplyFind();
        else
            FFindTimer->start();
        if (FOptions.FindPanel == TDataSetGridOptions::TFindPanel::Compact)
            FFindPanel->setVisible(!AText.isEmpty() || FFindPanel->hasFocus());
    });
    // Before the window's default button sees the key: Enter opens the row that the filtered list shows.
    connect(FFindPanel, &QLineEdit::returnPressed, this, &TDataSetGrid::ApplyFind);
    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        if (FOptions.FindPanel == TDataSetGridOptions::TFindPanel::Hidden)
            return;
        FFindPanel->show();
        FFindPanel->setFocus();
    });
    connect(FFindPanel, &QLineEdit::editingFinished, this, [this] {
        if (FOptions.FindPanel == TDataSetGridOptions::TFindPanel::Compact && FFindPanel->text().isEmpty())
            FFindPanel->hide();
    });
    SetFindPanel(FOptions.FindPanel);

    if (FDataSet) {
        connect(FDataSet, &TDataSet::StateChanged, this, [this] { UpdateNavigator(); });
        connect(FDataSet, &TDataSet::CurrentChanged, this, [this] { UpdateNavigator(); });
        connect(FDataSet, &TDataSet::DataSetChanged, this, [this] { UpdateNavigator(); });
        connect(FDataSet, &TDataSet::RowInserted, this, [this] { UpdateNavigator(); });
        connect(FDataSet, &TDataSet::RowRemoved, this, [this] { UpdateNavigator(); });
        // The footer follows the values being typed and the rows posted.
        connect(FDataSet, &TDataSet::RowChanged, this, [this] { UpdateFooter(); });
        connect(FDataSet, &TDataSet::FieldChanged, this, [this] { UpdateFooter(); });
    }
    const auto shownRowsChanged = [this] {
        UpdateFooter();
        UpdateNavigator();
    };
    connect(FProxy, &QAbstractItemModel::modelReset, this, shownRowsChanged);
    connect(FProxy, &QAbstractItemModel::layoutChanged, this, shownRowsChanged);
    connect(FProxy, &QAbstractItemModel::rowsInserted, this, shownRowsChanged);
    connect(FProxy, &QAbstractItemModel::rowsRemoved, this, shownRowsChanged);
    connect(FProxy, &QAbstractItemModel::dataChanged, this, [this] { UpdateFooter(); });
    ApplyColumnState();
    UpdateNavigator();
}

QLineEdit* TDataSetGrid::NewFindPanel(QWidget* AParent)
{
    auto* panel = new QLineEdit(AParent);
    panel->setObjectName(QStringLiteral("FindPanel"));
    panel->setPlaceholderText(QStringLiteral("Pesquisar..."));
    panel->setClearButtonEnabled(true);
    return panel;
}

bool TDataSetGrid::FindPending() const { return FFindTimer->isActive(); }

void TDataSetGrid::ApplyFind()
{
    FFindTimer->stop();
    FProxy->SetFindText(FFindPanel->text());
    // The current row filtered away: the dataset's row when it is shown, else the first row shown, becomes
    // current, the one Enter opens.
    if (FView->currentIndex().isValid() || FProxy->rowCount() == 0)
        return;
    const int row = std::max(ShownPosition() - 1, 0);
    for (int visual = 0; visual < FHeader->count(); ++visual)
        if (const int column = FHeader->logicalIndex(visual); !FView->isColumnHidden(column)) {
            FView->setCurrentIndex(FNewItemRow->mapFromSource(FProxy->index(row, column)));
            break;
        }
}

bool TDataSetGrid::IsColumnHiddenAt(int AColumn) const
{
    // The grid's own list holds while the view's state is being applied again after a reset.
    if (FView && FView->isColumnHidden(AColumn))
        return true;
    const TField* field = FModel ? FModel->ColumnField(AColumn) : nullptr;
    return field && FHidden.contains(field->FieldName(), Qt::CaseInsensitive);
}

bool TDataSetGrid::SelectShownRow() { return FSync && FSync->MoveToShownRow(); }

void TDataSetGrid::AddNavigatorButton(TButton AButton, const QString& AText, const QString& AName, int AIcon,
                                      void (TDataSetGrid::*AProc)())
{
    const QString text = FOptions.Captions.value(AButton, AText);
    const QIcon icon = FOptions.Icons.contains(AButton)
                           ? FOptions.Icons.value(AButton)
                           : style()->standardIcon(static_cast<QStyle::StandardPixmap>(AIcon));
    auto* action = new QAction(icon, text, this);
    action->setObjectName(AName);
    action->setToolTip(text);
    connect(action, &QAction::triggered, this, [this, AProc] {
        RunAction([this, AProc] { (this->*AProc)(); });
        UpdateNavigator();
    });
    auto* button = new QToolButton(FNavigator);
    button->setObjectName(QStringLiteral("bt") + AName.mid(2));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    FNavigator->layout()->addWidget(button);
    FButtons.append({AButton, action, button});
}

void TDataSetGrid::InsertNavigatorWidget(QWidget* AWidget)
{
    // After the record buttons and the custom buttons made before, ahead of the menu button.
    auto* layout = static_cast<QHBoxLayout*>(FNavigator->layout());
    layout->insertWidget(layout->indexOf(FMenuButton), AWidget);
}

TActionList* TDataSetGrid::WindowActionList(const QWidget* AWidget)
{
    for (const QWidget* widget = AWidget; widget; widget = widget->parentWidget())
        if (auto* list = widget->findChild<TActionList*>(QString(), Qt::FindDirectChildrenOnly))
            return list;
    return nullptr;
}

void TDataSetGrid::RunAction(const std::function<void()>& AProc) const { RunWindowAction(this, AProc); }

void TDataSetGrid::RunWindowAction(const QWidget* AControl, const std::function<void()>& AProc)
{
    // Through the action list of the frame or window it stands in, so that a busy one runs none of them;
    // a busy window suspends the grids of its frames as well.
    for (const QWidget* widget = AControl; widget; widget = widget->parentWidget())
        if (auto* list = widget->findChild<TActionList*>(QString(), Qt::FindDirectChildrenOnly);
            list && list->IsSuspended())
            return;
    if (TActionList* list = WindowActionList(AControl)) {
        list->Run(AProc);
        return;
    }
    try {
        AProc();
    } catch (...) {
        HandleGridError();
    }
}

QAction* TDataSetGrid::NavigatorAction(TButton AButton) const
{
    for (const TNavigatorEntry& entry : FButtons)
        if (entry.Button == AButton)
            return entry.Action;
    return nullptr;
}

QToolButton* TDataSetGrid::NavigatorButton(TButton AButton) const
{
    for (const TNavigatorEntry& entry : FButtons)
        if (entry.Button == AButton)
            return entry.ToolButton;
    return nullptr;
}

QList<QAction*> TDataSetGrid::NavigatorActions() const
{
    QList<QAction*> actions;
    for (const TNavigatorEntry& entry : FButtons)
        actions.append(entry.Action);
    actions.append(FCustomActions);
    actions.append(FMenuButton->defaultAction());
    return actions;
}

QToolButton* TDataSetGrid::AddCustomButton(const QIcon& AIcon, const QString& AHint, const QString& AObjectName)
{
    auto* action = new QAction(AIcon, AHint, this);
    action->setToolTip(AHint);
    if (!AObjectName.isEmpty())
        action->setObjectName(QStringLiteral("ac")
                              + (AObjectName.startsWith(QLatin1String("bt")) ? AObjectName.mid(2) : AObjectName));
    auto* button = new QToolButton(FNavigator);
    button->setObjectName(AObjectName);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    InsertNavigatorWidget(button);
    FCustomActions.append(action);
    return button;
}

QList<TDataSetColumn> TDataSetGrid::FieldColumns(const QStringList& AFieldNames)
{
    QList<TDataSetColumn> columns;
    for (const QString& name : AFieldNames)
        columns.append({name, QString(), false});
    return columns;
}

void TDataSetGrid::SetColumns(const QList<TDataSetColumn>& AColumns)
{
    // The view's per-column state belongs to the columns of before.
    for (int column = 0; column < FProxy->columnCount(); ++column) {
        FView->setColumnHidden(column, false);
        FView->setItemDelegateForColumn(column, nullptr);
    }
    FColumns = AColumns;
    FModel->SetColumns(AColumns);
    ApplyColumnState();
}

int TDataSetGrid::ColumnOf(const QString& AFieldName) const
{
    for (int column = 0; column < FColumns.size(); ++column)
        if (FColumns.at(column).FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return column;
    return FColumns.isEmpty() ? FModel->ColumnOfField(AFieldName) : -1;
}

void TDataSetGrid::SetColumnHidden(const QString& AFieldName, bool AHidden)
{
    FHidden.removeAll(AFieldName);
    if (AHidden)
        FHidden.append(AFieldName);
    if (const int column = ColumnOf(AFieldName); column >= 0)
        FView->setColumnHidden(column, AHidden);
    if (FProxy->IsColumnHidden)
        FProxy->SearchedColumnsChanged();
    FHeader->viewport()->update();
    UpdateFooter();
}

bool TDataSetGrid::IsColumnHidden(const QString& AFieldName) const
{
    const int column = ColumnOf(AFieldName);
    return column < 0 || FView->isColumnHidden(column);
}

void TDataSetGrid::SetColumnDelegate(const QString& AFieldName, QAbstractItemDelegate* ADelegate)
{
    FDelegates.insert(AFieldName, ADelegate);
    if (const int column = ColumnOf(AFieldName); column >= 0)
        FView->setItemDelegateForColumn(column, ADelegate);
}

void TDataSetGrid::SetColumnWidth(const QString& AFieldName, int AWidth)
{
    FWidths.insert(AFieldName, AWidth);
    if (const int column = ColumnOf(AFieldName); column >= 0)
        FView->setColumnWidth(column, AWidth);
}

void TDataSetGrid::SortByField(const QString& AFieldName, Qt::SortOrder AOrder)
{
    FSortField = AFieldName;
    FSortOrder = AOrder;
    FProxy->setDynamicSortFilter(true);
    ApplyColumnState();
}

void TDataSetGrid::SetStretchField(const QString& AFieldName)
{
    FStretchField = AFieldName;
    FHeader->setStretchLastSection(false);
    ApplyColumnState();
}

void TDataSetGrid::AddBand(const QString& ACaption, const QStringList& AFieldNames)
{
    FBands.append(TBand{ACaption, AFieldNames});
    ApplyColumnState();
}

void TDataSetGrid::SetSummary(const QString& AFieldName, TSummaryText AText, const QString& ASumFieldName)
{
    if (!FFooter) {
        FFooter = new TGridFooter(FView, this);
        FFooter->setObjectName(QStringLiteral("Footer"));
        auto* layout = static_cast<QVBoxLayout*>(this->layout());
        layout->insertWidget(layout->indexOf(FView) + 1, FFooter);
    }
    FSummaries.append({AFieldName, ASumFieldName, std::move(AText)});
    UpdateFooter();
}

QString TDataSetGrid::SummaryText(const QString& AFieldName) const
{
    const int column = ColumnOf(AFieldName);
    return FFooter && column >= 0 ? FFooter->Text(column) : QString();
}

std::function<QVariant(const TRowView&, int)> TDataSetGrid::StrikeOutRowStyle(TRowPredicate APredicate)
{
    return [APredicate = std::move(APredicate)](const TRowView& ARow, int ARole) -> QVariant {
        if (ARole != Qt::FontRole || !APredicate(ARow))
            return {};
        QFont font;
        font.setStrikeOut(true);
        return font;
    };
}

void TDataSetGrid::SetStrikeOut(TRowPredicate APredicate)
{
    FModel->RowStyle = StrikeOutRowStyle(std::move(APredicate));
}

void TDataSetGrid::SetStrikeOutField(const QString& AFieldName)
{
    SetStrikeOut([AFieldName](const TRowView& ARow) { return ARow.Value(AFieldName).toBool(); });
}

QStringList TDataSetGrid::CustomizableFields() const
{
    QStringList result;
    for (const TDataSetColumn& column : FColumns)
        if (!FNotCustomizable.contains(column.FieldName, Qt::CaseInsensitive))
            result.append(column.FieldName);
    return result;
}

void TDataSetGrid::SetPopupMenu(QMenu* AMenu)
{
    if (FPopupMenu == AMenu)
        return;
    if (!FPopupMenu && AMenu) {
        FView->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(FView, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
            if (FPopupMenu)
                FPopupMenu->popup(FView->viewport()->mapToGlobal(APos));
        });
    }
    FPopupMenu = AMenu;
    FMenuButton->setVisible(AMenu != nullptr);
}

void TDataSetGrid::SetNavigatorButtons(int AButtons)
{
    FOptions.Buttons = AButtons;
    UpdateNavigator();
}

void TDataSetGrid::SetFindPanel(TDataSetGridOptions::TFindPanel AMode)
{
    FOptions.FindPanel = AMode;
    switch (AMode) {
    case TDataSetGridOptions::TFindPanel::Shown:
        FFindPanel->setVisible(true);
        break;
    case TDataSetGridOptions::TFindPanel::Compact:
        FFindPanel->setVisible(!FFindPanel->text().isEmpty());
        break;
    case TDataSetGridOptions::TFindPanel::Hidden:
        FFindPanel->setVisible(false);
        break;
    }
}

void TDataSetGrid::SetCompactFindPanel(bool AValue)
{
    SetFindPanel(AValue ? TDataSetGridOptions::TFindPanel::Compact : TDataSetGridOptions::TFindPanel::Shown);
}

void TDataSetGrid::SetFindPanelVisible(bool AValue)
{
    SetFindPanel(AValue ? TDataSetGridOptions::TFindPanel::Shown : TDataSetGridOptions::TFindPanel::Hidden);
}

void TDataSetGrid::SetReadOnly(bool AValue)
{
    FOptions.ReadOnly = AValue;
    FView->setEditTriggers(AValue ? QAbstractItemView::NoEditTriggers : FOptions.EditTriggers);
    UpdateNavigator();
}

void TDataSetGrid::ApplyColumnState()
{
    const int columns = FProxy->columnCount();
    if (!FStretchField.isEmpty())
        if (const int column = ColumnOf(FStretchField); column >= 0 && column < columns) {
            FHeader->setSectionResizeMode(QHeaderView::ResizeToContents);
            FHeader->setSectionResizeMode(column, QHeaderView::Stretch);
        }
    for (const QString& field : std::as_const(FHidden))
        if (const int column = ColumnOf(field); column >= 0)
            FView->setColumnHidden(column, true);
    for (auto it = FDelegates.cbegin(); it != FDelegates.cend(); ++it)
        if (const int column = ColumnOf(it.key()); column >= 0)
            FView->setItemDelegateForColumn(column, it.value());
    if (FOptions.FitColumnsToContents && columns > 0)
        FView->resizeColumnsToContents();
    for (auto it = FWidths.cbegin(); it != FWidths.cend(); ++it)
        if (const int column = ColumnOf(it.key()); column >= 0)
            FView->setColumnWidth(column, it.value());
    if (!FBands.isEmpty() || FHeader->BandCount() > 0) {
        FHeader->ClearBands();
        for (const TBand& band : std::as_const(FBands)) {
            QList<int> bandColumns;
            for (const QString& field : band.Fields)
                if (const int column = ColumnOf(field); column >= 0)
                    bandColumns.append(column);
            if (!bandColumns.isEmpty())
                FHeader->AddBand(band.Caption, bandColumns);
        }
        FitBandsToCaptions();
    }
    if (!FSortField.isEmpty())
        if (const int column = ColumnOf(FSortField); column >= 0)
            FProxy->sort(column, FSortOrder);
    if (FProxy->IsColumnHidden)
        FProxy->SearchedColumnsChanged();
    UpdateFooter();
}

// Columns fitted to their contents can leave a band narrower than its caption (an empty grid, short
// values): what the band lacks goes to its last shown column, where the user can resize it.
void TDataSetGrid::FitBandsToCaptions()
{
    for (int band = 0; band < FHeader->BandCount(); ++band) {
        const int lacks = FHeader->BandCaptionWidth(band) - FHeader->BandRect(band).width();
        if (!FHeader->IsBandVisible(band) || lacks <= 0)
            continue;
        int last = -1;
        for (const int column : FHeader->BandColumns(band))
            if (!FHeader->isSectionHidden(column) && FHeader->BandOf(column) == band
                && (last < 0 || FHeader->visualIndex(column) > FHeader->visualIndex(last)))
                last = column;
        if (last >= 0 && FHeader->sectionResizeMode(last) == QHeaderView::Interactive)
            FHeader->resizeSection(last, FHeader->sectionSize(last) + lacks);
    }
}

void TDataSetGrid::ShowColumnsMenu(const QPoint& APosition)
{
    QMenu menu(this);
    for (const QString& field : CustomizableFields()) {
        const int column = ColumnOf(field);
        const QString caption = FModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int band = FHeader->BandOf(column);
        QAction* action =
            menu.addAction(band >= 0 ? FHeader->BandCaption(band) + QStringLiteral(" - ") + caption : caption);
        action->setCheckable(true);
        action->setChecked(!FView->isColumnHidden(column));
        connect(action, &QAction::toggled, this, [this, field](bool AShown) { SetColumnHidden(field, !AShown); });
    }
    if (!menu.isEmpty())
        menu.exec(FHeader->viewport()->mapToGlobal(APosition));
}

void TDataSetGrid::UpdateFooter()
{
    if (!FFooter)
        return;
    for (int column = 0; column < FColumns.size(); ++column)
        FFooter->SetText(column, QString());
    for (const TSummary& summary : std::as_const(FSummaries)) {
        const int column = ColumnOf(summary.FieldName);
        if (column < 0)
            continue;
        // The values of another field come from the dataset's rows behind the shown ones.
        const bool ownValues = summary.SumFieldName.isEmpty();
        const TField* field = ownValues  ? FModel->ColumnField(column)
                              : FDataSet ? FDataSet->FindField(summary.SumFieldName)
                                         : nullptr;
        if (!ownValues && (!field || !FDataSet->Active()))
            continue;
        const bool whole = field && IsWholeNumberField(field);
        qint64 wholeSum = 0;
        double sum = 0.0;
        for (int row = 0; row < FProxy->rowCount(); ++row) {
            QVariant value;
            if (ownValues) {
                value = FProxy->index(row, column).data(TDataSetTableModel::ValueRole);
            } else {
                const int source = FProxy->mapToSource(FProxy->index(row, column)).row();
                if (source < 0 || source >= FDataSet->RecordCount())
                    continue;
                value = FDataSet->RowAt(source).Value(summary.SumFieldName);
            }
            if (!value.isValid())
                continue;
            if (whole)
                wholeSum += value.toLongLong();
            else
                sum += value.toDouble();
        }
        FFooter->SetText(column, summary.Text(whole ? QVariant(wholeSum) : QVariant(sum)));
    }
}

int TDataSetGrid::ShownPosition() const
{
    if (!FDataSet || !FDataSet->Active())
        return 0;
    const int row = FDataSet->RecNo() - 1;
    if (row < 0 || row >= FModel->rowCount())
        return 0;
    const QModelIndex shown = FProxy->mapFromSource(FModel->index(row, 0));
    return shown.isValid() ? shown.row() + 1 : 0;
}

void TDataSetGrid::UpdateNavigator()
{
    const bool active = FDataSet && FDataSet->Active();
    const bool editing = active && FDataSet->IsEditing();
    const int records = active ? FDataSet->RecordCount() : 0;
    const int count = active ? FProxy->rowCount() : 0;
    const int position = ShownPosition();
    const bool readOnly = FOptions.ReadOnly;
    for (const TNavigatorEntry& entry : FButtons) {
        const bool editingButton = (entry.Button & TDataSetGridOptions::nbEditing) != 0;
        entry.ToolButton->setVisible((FOptions.Buttons & entry.Button) != 0 && !(readOnly && editingButton));
        bool enabled = false;
        switch (entry.Button) {
        case TDataSetGridOptions::nbFirst:
            enabled = !editing && count > 0 && position != 1;
            break;
        case TDataSetGridOptions::nbPrior:
            enabled = !editing && position > 1;
            break;
        case TDataSetGridOptions::nbNext:
        case TDataSetGridOptions::nbLast:
            enabled = !editing && position < count;
            break;
        case TDataSetGridOptions::nbInsert:
            enabled = active && !readOnly;
            break;
        case TDataSetGridOptions::nbDelete:
            enabled = active && !readOnly && records > 0;
            break;
        case TDataSetGridOptions::nbEdit:
            enabled = active && !readOnly && !editing && records > 0;
            break;
        case TDataSetGridOptions::nbPost:
        case TDataSetGridOptions::nbCancel:
            enabled = editing && !readOnly;
            break;
        default:
            break;
        }
        entry.Action->setEnabled(enabled);
    }
    FInfo->setText(FOptions.InfoText(active, position, count));
    FNewItemRow->SetShown(active && !readOnly && (FOptions.Buttons & TDataSetGridOptions::nbInsert) != 0);
}

bool TDataSetGrid::HasNewItemRow() const { return FNewItemRow->IsShown(); }

bool TDataSetGrid::IsNewItemRow(const QModelIndex& AIndex) const { return FNewItemRow->IsNewItemRow(AIndex); }

QModelIndex TDataSetGrid::ShownIndex(int ARecNo, int AColumn) const
{
    if (ARecNo < 1 || ARecNo > FModel->rowCount())
        return {};
    return FNewItemRow->mapFromSource(FProxy->mapFromSource(FModel->index(ARecNo - 1, AColumn)));
}

QModelIndex TDataSetGrid::StartNewRow(int AColumn)
{
    bool started = false;
    RunAction([this, &started] {
        if (!FDataSet || !FDataSet->Active())
            return;
        FDataSet->Append();
        started = FDataSet->State() == dsInsert;
    });
    UpdateNavigator();
    if (!started)
        return {};
    const QModelIndex cell = ShownIndex(FDataSet->RecNo(), AColumn);
    if (cell.isValid() && FView->currentIndex() != cell)
        FView->setCurrentIndex(cell);
    return cell;
}

void TDataSetGrid::NewItemRowReached(const QModelIndex& ACurrent)
{
    // Leaving a row for the new-item row posts it, as moving to another row does; the dataset stays on it.
    if (!FNewItemRow->IsNewItemRow(ACurrent) || !FDataSet || !FDataSet->Active() || !FDataSet->IsEditing())
        return;
    const int column = ACurrent.column();
    RunAction([this] { FDataSet->Post(); });
    // A post that orders the rows anew resets them, and the view's cell with them.
    if (!FNewItemRow->IsNewItemRow(FView->currentIndex()))
        if (const QModelIndex cell = FNewItemRow->NewItemRowCell(column); cell.isValid())
            FView->setCurrentIndex(cell);
}

void TDataSetGrid::MoveToShownRow(int AShownRow)
{
    if (!FDataSet || !FDataSet->Active() || AShownRow < 0 || AShownRow >= FProxy->rowCount())
        return;
    const QModelIndex source = FProxy->mapToSource(FProxy->index(AShownRow, 0));
    if (source.isValid())
        FDataSet->SetRecNo(source.row() + 1);
}

void TDataSetGrid::First() { MoveToShownRow(0); }

void TDataSetGrid::Prior()
{
    if (const int position = ShownPosition(); position > 1)
        MoveToShownRow(position - 2);
}

void TDataSetGrid::Next() { MoveToShownRow(ShownPosition()); }

void TDataSetGrid::Last() { MoveToShownRow(FProxy->rowCount() - 1); }

void TDataSetGrid::InsertRow()
{
    if (!FDataSet || !FDataSet->Active())
        return;
    FDataSet->Append();
    // A new row gets the focus of its first shown cell that the user can change, so that what is typed at
    // once goes into it (a read-only first cell would drop it without a word); else of its first shown cell.
    FView->setFocus();
    const auto toFirstCell = [this] {
        const QModelIndex current = FView->currentIndex();
        if (!current.isValid())
            return;
        const QHeaderView* header = FView->horizontalHeader();
        int column = -1;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (FView->isColumnHidden(logical))
                continue;
            if (column < 0)
                column = logical;
            if (current.sibling(current.row(), logical).flags() & Qt::ItemIsEditable) {
                column = logical;
                break;
            }
        }
        if (column >= 0 && current.column() != column)
            FView->setCurrentIndex(current.sibling(current.row(), column));
    };
    toFirstCell();
    QTimer::singleShot(0, this, toFirstCell);
}

void TDataSetGrid::DeleteRow()
{
    if (!FDataSet || !FDataSet->Active())
        return;
    if (FDataSet->State() == dsInsert) {
        FDataSet->Cancel();
        return;
    }
    if (!FDataSet->IsEmpty())
        FDataSet->Delete();
}

void TDataSetGrid::EditRow()
{
    if (FDataSet && FDataSet->Active() && !FDataSet->IsEmpty())
        FDataSet->Edit();
}

void TDataSetGrid::PostRow()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->Post();
}

void TDataSetGrid::CancelRow()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->Cancel();
}

bool TDataSetGrid::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Down and Up in the find panel move the current row among the rows it lets through.
    if (AWatched == FFindPanel && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && key->modifiers() == Qt::NoModifier && FDataSet
            && FDataSet->Active() && !FDataSet->IsEditing())
        {
            RunAction([this, down = key->key() == Qt::Key_Down] {
                // A cursor on a row the find text hides starts from the first row shown.
                if (ShownPosition() == 0)
                    First();
                else if (down)
                    Next();
                else
                    Prior();
            });
            return true;
        }
    }
    if (AWatched == FView && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        // Insert adds a row as the navigator's Inserir does; Ctrl+Delete deletes the current one as its
        // Excluir does (without a question), where the navigator offers them.
        const auto runButton = [this](TButton AButton) {
            QAction* action = NavigatorAction(AButton);
            if ((FOptions.Buttons & AButton) && !FOptions.ReadOnly && action && action->isEnabled())
                action->trigger();
        };
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            runButton(TDataSetGridOptions::nbInsert);
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            runButton(TDataSetGridOptions::nbDelete);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && FOptions.EnterMovesToNextCell
            && FView->editTriggers() != QAbstractItemView::NoEditTriggers)
        {
            MoveToNextCell();
            return true;
        }
        // Esc that no cell editor took back takes back the row being inserted, as the navigator's Cancelar
        // does (the window would otherwise cancel the whole record).
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && FDataSet && FDataSet->Active()
            && FDataSet->State() == dsInsert)
        {
            RunAction([this] { CancelRow(); });
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TDataSetGrid::MoveToNextCell()
{
    if (const QModelIndex next = static_cast<TDataSetGridView*>(FView)->EnterTarget(); next.isValid())
        FView->setCurrentIndex(next);
}

// ---- Navigator of a view of its own

TDataSetViewNavigator::TDataSetViewNavigator(QAbstractItemView* AView, TDataSet* ADataSet, QWidget* AParent)
    : QWidget(AParent), FView(AView), FDataSet(ADataSet)
{
    setObjectName(QStringLiteral("Navigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    using O = TDataSetGridOptions;
    AddButton(O::nbFirst, QStringLiteral("Primeiro"), QStringLiteral("acFirst"), QStyle::SP_MediaSkipBackward);
    AddButton(O::nbPrior, QStringLiteral("Anterior"), QStringLiteral("acPrior"), QStyle::SP_ArrowUp);
    AddButton(O::nbNext, QString::fromUtf8("Próximo"), QStringLiteral("acNext"), QStyle::SP_ArrowDown);
    AddButton(O::nbLast, QString::fromUtf8("Último"), QStringLiteral("acLast"), QStyle::SP_MediaSkipForward);
    FInfo = new QLabel(this);
    FInfo->setObjectName(QStringLiteral("NavigatorInfo"));
    FInfo->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(FInfo);
    layout->addStretch();
    if (QAbstractItemModel* model = AView->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &TDataSetViewNavigator::UpdateNavigator);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TDataSetViewNavigator::UpdateNavigator);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TDataSetViewNavigator::UpdateNavigator);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TDataSetViewNavigator::UpdateNavigator);
    }
    if (AView->selectionModel())
        connect(AView->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &TDataSetViewNavigator::UpdateNavigator);
    if (ADataSet) {
        connect(ADataSet, &TDataSet::CurrentChanged, this, &TDataSetViewNavigator::UpdateNavigator);
        connect(ADataSet, &TDataSet::DataSetChanged, this, &TDataSetViewNavigator::UpdateNavigator);
        connect(ADataSet, &TDataSet::StateChanged, this, &TDataSetViewNavigator::UpdateNavigator);
    }
    UpdateNavigator();
}

void TDataSetViewNavigator::AddButton(TDataSetGridOptions::TButton AButton, const QString& AText, const QString& AName,
                                      int AIcon)
{
    auto* action = new QAction(style()->standardIcon(static_cast<QStyle::StandardPixmap>(AIcon)), AText, this);
    action->setObjectName(AName);
    action->setToolTip(AText);
    connect(action, &QAction::triggered, this, [this, AButton] {
        TDataSetGrid::RunWindowAction(this, [this, AButton] { MoveTo(AButton); });
        UpdateNavigator();
    });
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("bt") + AName.mid(2));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(button);
    FActions.insert(AButton, action);
}

QAction* TDataSetViewNavigator::NavigatorAction(TDataSetGridOptions::TButton AButton) const
{
    return FActions.value(AButton);
}

int TDataSetViewNavigator::Position() const
{
    const QModelIndex current = FView ? FView->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void TDataSetViewNavigator::MoveTo(TDataSetGridOptions::TButton AButton)
{
    if (!FView || !FView->model() || !FDataSet || !FDataSet->Active() || FDataSet->IsEditing())
        return;
    const QAbstractItemModel* model = FView->model();
    const int count = model->rowCount();
    const int position = Position();
    int row = -1;
    switch (AButton) {
    case TDataSetGridOptions::nbFirst:
        row = 0;
        break;
    case TDataSetGridOptions::nbPrior:
        row = position - 2;
        break;
    case TDataSetGridOptions::nbNext:
        row = position;
        break;
    case TDataSetGridOptions::nbLast:
        row = count - 1;
        break;
    default:
        break;
    }
    if (row < 0 || row >= count)
        return;
    const QModelIndex target = model->index(row, FView->currentIndex().isValid() ? FView->currentIndex().column() : 0);
    FView->setCurrentIndex(target);
    FView->scrollTo(target);
}

void TDataSetViewNavigator::UpdateNavigator()
{
    const bool active = FView && FView->model() && FDataSet && FDataSet->Active();
    const bool editing = active && FDataSet->IsEditing();
    const int count = active ? FView->model()->rowCount() : 0;
    const int position = active ? Position() : 0;
    using O = TDataSetGridOptions;
    FActions.value(O::nbFirst)->setEnabled(!editing && count > 0 && position != 1);
    FActions.value(O::nbPrior)->setEnabled(!editing && position > 1);
    FActions.value(O::nbNext)->setEnabled(!editing && position < count);
    FActions.value(O::nbLast)->setEnabled(!editing && position < count);
    FInfo->setText(FInfoText(active, position, count));
}
