#pragma once

#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The find panel's filter and the order of a dataset grid. A row passes when the find text (trimmed, case
// ignored, never read as a pattern) is in the display text of one of the searched columns: every column, or
// only those the view shows (a hidden figure cannot then be found by typing it). The searched texts are
// taken once, case-folded, when a find first needs them after the rows were loaded, and kept up to date row
// by row as rows change, so that a find over many rows reads no cell. Rows are ordered by their values, taken
// once per sort column likewise: texts (the text a cell shows) by the Portuguese collation without case,
// numbers, dates and times as numbers, an empty value first. The roles of a cell reach the dataset model in
// one call.
class TDataSetGridProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TDataSetGridProxy(QObject* AParent = nullptr);
    ~TDataSetGridProxy() override;

    // Whether a source column is hidden in the view; set, the hidden columns are not searched.
    std::function<bool(int ASourceColumn)> IsColumnHidden;
    void SetFindText(const QString& AText);
    QString FindText() const { return FFindText; }
    // The columns shown changed: the searched texts are taken again, and the rows filtered again when a find
    // text is set.
    void SearchedColumnsChanged();

    void setSourceModel(QAbstractItemModel* ASourceModel) override;
    void multiData(const QModelIndex& AIndex, QModelRoleDataSpan ARoleDataSpan) const override;
    // Rows are numbered as the list shows them, whatever the find and the sort left of the dataset's order.
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

signals:
    // The rows shown were filtered by a new find text.
    void FindTextApplied(const QString& AText);

protected:
    bool filterAcceptsRow(int ASourceRow, const QModelIndex& ASourceParent) const override;
    bool lessThan(const QModelIndex& ALeft, const QModelIndex& ARight) const override;

private:
    struct TFindTexts;
    struct TSortKeys;

    std::vector<int> SearchedColumns() const;
    void EnsureFindTexts() const;
    void EnsureSortKeys(int AColumn) const;
    void FillFindTexts(int AFirst, int ALast, bool AInsert) const;
    void FillSortKeys(int AFirst, int ALast, bool AInsert) const;
    void SourceRowsInserted(int AFirst, int ALast);
    void SourceRowsRemoved(int AFirst, int ALast);
    void SourceDataChanged(int AFirst, int ALast);
    void DropPrepared();

    QString FFindText;
    QString FNeedle; // the find text trimmed and case-folded
    // Prepared when first needed (from the const filter and order calls).
    mutable std::unique_ptr<TFindTexts> FFind;
    mutable std::unique_ptr<TSortKeys> FSort;
    QList<QMetaObject::Connection> FSourceConnections;
};
