/*
 * Filters a grid's rows by a find text and orders them by one column, working from prepared copies
 * of the cells instead of reading the cells at each comparison. The searched texts and the sort
 * keys are built on first use by the Ensure methods, called from filterAcceptsRow and lessThan.
 * After that the source model's signals patch the rows they name, or drop the copies where a patch
 * would not fit. Both copies are indexed by source row, so they must be brought up to date before
 * the base class filters and sorts again.
 */
#include "Base.DataSetGrid.Proxy.h"

#include "Zo.DataSet.Model.h"
#include "Zo.DateTime.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

// The texts the find panel searches: per source row, the case-folded display text of each searched column.
struct TDataSetGridProxy::TFindTexts
{
    // Source column numbers in ascending order, as SearchedColumns gives them; comparing the two
    // lists tells whether the texts still serve.
    std::vector<int> Columns;
    std::vector<QString> Texts; // row by row, Columns.size() a row
    // Held apart from Texts because its size says nothing about the rows when no column is
    // searched.
    int Rows = 0;
};

// The values of the sort column, one per source row: a collation key for texts, a number for the rest (NaN
// for an empty value).
struct TDataSetGridProxy::TSortKeys
{
    int Column = -1;
    // Chooses which of Keys and Numbers is filled; the other stays empty.
    bool Text = false;
    std::vector<QCollatorSortKey> Keys;
    std::vector<double> Numbers;
    int Rows = 0;
    // Kept with the keys, so that rows changed later get keys made by the same rules as those
    // already held.
    QCollator Collator;
    // Each row's place in the order (equal values share one), taken from the values when first needed after
    // a change, so that ordering the rows compares whole numbers.
    std::vector<int> Ranks;
    // Cleared by FillSortKeys whenever values are added or replaced; removing rows leaves it set.
    bool RanksValid = false;

    // A strict order, as std::sort requires: two empty values are equal, and an empty one comes
    // before any number. A plain a < b would make NaN equal to every number and break the sort.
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

    // Sorts the row numbers by value, then walks them in order and raises the rank only where the
    // value grows. The numbers 5, empty, 5, 2 give the ranks 2, 0, 2, 1.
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
            // The rows are already sorted, so "not less" here means equal, and the row shares the
            // rank of the one before it.
            if (at > 0 && Less(order[at - 1], order[at]))
                ++rank;
            Ranks[std::size_t(order[at])] = rank;
        }
        RanksValid = true;
    }
};

namespace {

// Fields of these types are ordered by the text their cells show; the rest go through
// GridSortNumber.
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
    // The date and time types are told apart by their metatype first, as they are the program's
    // own classes and not numbers QVariant knows by itself.
    const int type = AValue.metaType().id();
    if (type == qMetaTypeId<TDateTime>())
        return AValue.value<TDateTime>().Value();
    if (type == qMetaTypeId<TDate>())
        return AValue.value<TDate>().Value();
    if (type == qMetaTypeId<TTime>())
        return AValue.value<TTime>().Value();
    bool ok = false;
    const double number = AValue.toDouble(&ok);
    // A value that does not convert is ordered together with the empty ones.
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
    // Read by the base class's lessThan, to which ours falls back.
    setSortRole(TDataSetTableModel::ValueRole);
}

// Defined here because the unique pointers can destroy their contents only where TFindTexts and
// TSortKeys are complete types.
TDataSetGridProxy::~TDataSetGridProxy() = default;

void TDataSetGridProxy::setSourceModel(QAbstractItemModel* ASourceModel)
{
    // Connected before the base connects its own handlers, so that what was prepared follows a change of the
    // rows before the base filters and sorts the changed rows.
    for (const QMetaObject::Connection& connection : std::as_const(FSourceConnections))
        disconnect(connection);
    FSourceConnections.clear();
    // The Ensure methods compare row counts, so copies of another model with as many rows would
    // pass for current ones.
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
                                          // The copies hold top-level rows only; changes below
                                          // another row do not concern them.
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

// Keeps the text as typed and the needle made from it apart. Going from "abc" to "ABC " changes
// only the former: the needle stays "abc", so nothing is filtered and no signal is sent.
void TDataSetGridProxy::SetFindText(const QString& AText)
{
    if (AText == FFindText)
        return;
    FFindText = AText;
    const QString needle = AText.trimmed().toCaseFolded();
    if (needle == FNeedle)
        return;
    // Set before invalidate(), which calls filterAcceptsRow for the rows.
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
    // Null for another kind of source model; the field types are then not looked at and each
    // column not hidden is searched.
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
    // The same columns as before keep their texts, which saves reading the cells again.
    if (FFind && FFind->Columns == SearchedColumns())
        return;
    FFind.reset();
    // Without a find text all rows pass whatever the columns, so the texts can wait for the next
    // find.
    if (!FNeedle.isEmpty())
        invalidate();
}

// Takes the texts of the source rows AFirst to ALast, both included, and either inserts them as
// new rows or writes them over the ones held. FFind must exist, and rows to be overwritten must
// already be in it.
void TDataSetGridProxy::FillFindTexts(int AFirst, int ALast, bool AInsert) const
{
    const QAbstractItemModel* source = sourceModel();
    const std::size_t width = FFind->Columns.size();
    std::vector<QString> texts;
    texts.reserve(std::size_t(ALast - AFirst + 1) * width);
    for (int row = AFirst; row <= ALast; ++row)
        for (const int column : FFind->Columns)
            texts.push_back(source->index(row, column).data(Qt::DisplayRole).toString().toCaseFolded());
    // The texts lie row after row: with 3 searched columns, row 2 starts at text 6.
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
    // Matching counts are enough here, since changes that keep the count arrive through the
    // source's signals.
    if (FFind && FFind->Rows == rows)
        return;
    FFind = std::make_unique<TFindTexts>();
    FFind->Columns = SearchedColumns();
    if (rows > 0)
        FillFindTexts(0, rows - 1, true);
}

// The counterpart of FillFindTexts for the sort column, with one entry a row, so the row number is
// the position itself.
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
    // Even a single replaced value can shift the places of many rows, so all ranks are taken again
    // at the next comparison.
    sort.RanksValid = false;
}

// Holds the keys of one column at a time; ordering by another column builds them anew.
void TDataSetGridProxy::EnsureSortKeys(int AColumn) const
{
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    if (FSort && FSort->Column == AColumn && FSort->Rows == rows)
        return;
    FSort = std::make_unique<TSortKeys>(TSortKeys{AColumn, false, {}, {}, 0, GridCollator(), {}, false});
    // Without a field to ask, Text stays false and the values are ordered as numbers.
    if (const auto* model = qobject_cast<const TDataSetTableModel*>(sourceModel()))
        if (const TField* field = model->ColumnField(AColumn))
            FSort->Text = GridIsTextField(field);
    if (rows > 0)
        FillSortKeys(0, rows - 1, true);
}

void TDataSetGridProxy::SourceRowsInserted(int AFirst, int ALast)
{
    // Rows can be inserted between those held or right after the last one. A start beyond that
    // would leave a gap, so the texts are dropped and built again when needed.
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
        // Removing rows 2 to 3 with 3 searched columns erases the texts 6 to 11.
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

// Reads every searched column of the changed rows again, whichever of their cells changed, and
// their sort values too.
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

QVariant TDataSetGridProxy::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation == Qt::Vertical && ARole == Qt::DisplayRole)
        return ASection + 1;
    return QSortFilterProxyModel::headerData(ASection, AOrientation, ARole);
}

bool TDataSetGridProxy::filterAcceptsRow(int ASourceRow, const QModelIndex& ASourceParent) const
{
    // Returns before any text is taken, so a grid in which nothing is searched for never reads its
    // cells for the filter.
    if (FNeedle.isEmpty() || ASourceParent.isValid())
        return true;
    EnsureFindTexts();
    const std::size_t width = FFind->Columns.size();
    if (ASourceRow < 0 || ASourceRow >= FFind->Rows)
        return false;
    // The row's texts are consecutive from here. With no searched column the loop below does not
    // run, and the row is rejected.
    const QString* texts = FFind->Texts.data() + std::size_t(ASourceRow) * width;
    for (std::size_t column = 0; column < width; ++column)
        if (texts[column].contains(FNeedle))
            return true;
    return false;
}

bool TDataSetGridProxy::lessThan(const QModelIndex& ALeft, const QModelIndex& ARight) const
{
    // The keys belong to one column of the source model; other pairs of indexes are left to the
    // base class.
    if (ALeft.column() != ARight.column() || ALeft.model() != sourceModel())
        return QSortFilterProxyModel::lessThan(ALeft, ARight);
    EnsureSortKeys(ALeft.column());
    const int left = ALeft.row();
    const int right = ARight.row();
    // False both ways round, which makes such rows equal in the order.
    if (left < 0 || right < 0 || left >= FSort->Rows || right >= FSort->Rows)
        return false;
    // Sorts only at the first comparison after a change; the following ones just compare two
    // ranks.
    FSort->EnsureRanks();
    return FSort->Ranks[std::size_t(left)] < FSort->Ranks[std::size_t(right)];
}
