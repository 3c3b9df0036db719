#include "Business.ProdOrd.Grid.Helpers.h"

#include "Base.DataSetGrid.h"
#include "Base.GridDelegates.h"
#include "Zo.DataSet.Model.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

TProdOrdGridBands::TProdOrdGridBands(TDataSetGrid* AGrid, const QList<TBand>& ABands)
    : QWidget(AGrid), FGrid(AGrid), FBands(ABands)
{
    setObjectName(QStringLiteral("GridBands"));
    for (int i = 0; i < FBands.size(); ++i) {
        auto* label = new QLabel(FBands.at(i).Caption, this);
        label->setObjectName(QStringLiteral("GridBand%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Box);
        label->setFrameShadow(QFrame::Sunken);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::Button);
        FLabels.append(label);
    }
    if (auto* layout = qobject_cast<QVBoxLayout*>(AGrid->layout()))
        layout->insertWidget(std::max(0, layout->indexOf(AGrid->View())), this);
    QHeaderView* header = AGrid->View()->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &TProdOrdGridBands::Relayout);
    connect(header, &QHeaderView::sectionMoved, this, &TProdOrdGridBands::Relayout);
    connect(header, &QHeaderView::geometriesChanged, this, &TProdOrdGridBands::Relayout);
    connect(header, &QHeaderView::sectionCountChanged, this, &TProdOrdGridBands::Relayout);
    connect(AGrid->View()->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TProdOrdGridBands::Relayout);
}

QString TProdOrdGridBands::VisibleBandCaption(int ABand) const
{
    if (ABand < 0 || ABand >= FLabels.size() || FLabels.at(ABand)->isHidden())
        return QString();
    return FLabels.at(ABand)->text();
}

QSize TProdOrdGridBands::sizeHint() const { return QSize(QWidget::sizeHint().width(), fontMetrics().height() + 8); }

void TProdOrdGridBands::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Relayout();
}

void TProdOrdGridBands::Relayout()
{
    if (!FGrid)
        return;
    QTableView* view = FGrid->View();
    QHeaderView* header = view->horizontalHeader();
    const int origin = view->viewport()->mapTo(FGrid, QPoint(0, 0)).x() - pos().x();
    for (int i = 0; i < FBands.size(); ++i) {
        int left = INT_MAX;
        int right = INT_MIN;
        for (const QString& field : FBands.at(i).FieldNames) {
            const int column = FGrid->ColumnOf(field);
            if (column < 0 || column >= header->count() || header->isSectionHidden(column))
                continue;
            const int start = header->sectionViewportPosition(column);
            left = std::min(left, start);
            right = std::max(right, start + header->sectionSize(column));
        }
        QLabel* label = FLabels.at(i);
        if (left == INT_MAX) {
            label->hide();
            continue;
        }
        label->setGeometry(origin + left, 0, right - left, height());
        label->show();
    }
}

TProdOrdPickListDelegate::TProdOrdPickListDelegate(TDataSet* AList, TDataSet* ARows, const QString& ANameField,
                                                   bool ANeedsJobType, QObject* AParent)
    : TPickListDelegate(AList, QStringLiteral("Id"), QStringLiteral("Name"), AParent),
      FList(AList),
      FRows(ARows),
      FNameField(ANameField),
      FNeedsJobType(ANeedsJobType)
{
    Filter = [this](const TRowView& AListRow, const QModelIndex& AIndex) {
        if (!TDataSet::ActiveRowsFilter()(AListRow))
            return false;
        return !FNeedsJobType || AListRow.AsInteger(QStringLiteral("JobTypeId")) == RowJobTypeId(AIndex);
    };
}

int TProdOrdPickListDelegate::SourceRow(const QModelIndex& AIndex)
{
    QModelIndex index = AIndex;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
        index = proxy->mapToSource(index);
    return index.isValid() ? index.row() : -1;
}

int TProdOrdPickListDelegate::RowJobTypeId(const QModelIndex& AIndex) const
{
    const int row = SourceRow(AIndex);
    if (!FRows || row < 0 || row >= FRows->RecordCount())
        return 0;
    if (FRows->IsEditing() && FRows->RecNo() == row + 1)
        return FRows->FieldByName(QStringLiteral("JobTypeId")).AsInteger();
    return FRows->RowAt(row).AsInteger(QStringLiteral("JobTypeId"));
}

QWidget* TProdOrdPickListDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                                const QModelIndex& AIndex) const
{
    if (FNeedsJobType && RowJobTypeId(AIndex) == 0)
        return nullptr;
    return TPickListDelegate::createEditor(AParent, AOption, AIndex);
}

void TProdOrdPickListDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                            const QModelIndex& AIndex) const
{
    const QVariant before = AIndex.data(TDataSetTableModel::ValueRole);
    TPickListDelegate::setModelData(AEditor, AModel, AIndex);
    const QVariant after = AIndex.data(TDataSetTableModel::ValueRole);
    if ((before.isValid() != after.isValid() || before.toString() != after.toString()) && OnChosen)
        OnChosen();
}

void TProdOrdPickListDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const
{
    TPickListDelegate::initStyleOption(AOption, AIndex);
    const int row = SourceRow(AIndex);
    if (AOption->text.isEmpty() && FRows && row >= 0 && row < FRows->RecordCount())
        AOption->text = FRows->RowAt(row).AsString(FNameField);
}

QString ProdOrdMoneyText(double AValue) { return TCurrencyDelegate::FormatMoney(AValue); }

void TProdOrdWrappedTextDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const
{
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    AOption->features |= QStyleOptionViewItem::WrapText;
}
