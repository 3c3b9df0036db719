#include "Business.Management.Grid.h"

#include "Base.BandedHeader.h"
#include "Zo.Dialogs.h"
#include "Zo.Widgets.GridFooter.h"
#include "Zo.Editors.Number.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {
void HandleError() { TDialogs::HandleException(std::current_exception()); }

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

QString TPercentBarDelegate::PercentText(double AValue)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(AValue, 'g', 15) + QLatin1Char('%');
}

void TPercentBarDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                const QModelIndex& AIndex) const
{
    const double value = AIndex.data(TDataSetTableModel::ValueRole).toDouble();
    QStyleOptionViewItem background = AOption;
    initStyleOption(&background, AIndex);
    background.text.clear();
    const QWidget* widget = AOption.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, APainter, widget);
    QStyleOptionProgressBar bar;
    bar.rect = AOption.rect.adjusted(2, 2, -2, -2);
    bar.state = AOption.state | QStyle::State_Horizontal;
    bar.direction = AOption.direction;
    bar.fontMetrics = AOption.fontMetrics;
    bar.palette = AOption.palette;
    // The range is fixed: never a maximum of 0 (which would draw a busy bar).
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = static_cast<int>(std::clamp(value, 0.0, 100.0));
    bar.text = PercentText(value);
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    style->drawControl(QStyle::CE_ProgressBar, &bar, APainter, widget);
}

void TVisibleColumnsFilterProxy::SetFindText(const QString& AText)
{
    FFindText = AText;
    invalidateFilter();
}

bool TVisibleColumnsFilterProxy::filterAcceptsRow(int ASourceRow, const QModelIndex& ASourceParent) const
{
    const QString text = FFindText.trimmed();
    if (text.isEmpty())
        return true;
    const QAbstractItemModel* source = sourceModel();
    for (int column = 0; column < source->columnCount(ASourceParent); ++column) {
        if (IsColumnHidden && IsColumnHidden(column))
            continue;
        const QString shown = source->index(ASourceRow, column, ASourceParent).data(Qt::DisplayRole).toString();
        if (shown.contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

TManagementGrid::TManagementGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, QWidget* AParent)
    : QWidget(AParent), FDataSet(ADataSet), FColumns(AColumns)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    FFindPanel = new QLineEdit(this);
    FFindPanel->setObjectName(QStringLiteral("FindPanel"));
    FFindPanel->setPlaceholderText(QStringLiteral("Pesquisar..."));
    FFindPanel->setClearButtonEnabled(true);
    layout->addWidget(FFindPanel);

    FModel = new TDataSetTableModel(ADataSet, this);
    FModel->SetColumns(AColumns);
    FModel->OnError = [](const std::exception&) { HandleError(); };
    FProxy = new TVisibleColumnsFilterProxy(this);
    FProxy->setSourceModel(FModel);
    FProxy->setSortRole(TDataSetTableModel::ValueRole);
    FProxy->IsColumnHidden = [this](int AColumn) { return FView && FView->isColumnHidden(AColumn); };

    FView = new QTableView(this);
    FView->setObjectName(QStringLiteral("View"));
    FHeader = new TBandedHeader(FView);
    FHeader->setObjectName(QStringLiteral("BandedHeader"));
    FView->setHorizontalHeader(FHeader);
    FView->setModel(FProxy);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setSortingEnabled(false);
    FView->verticalHeader()->setDefaultSectionSize(22);
    FView->verticalHeader()->hide();
    FView->setContextMenuPolicy(Qt::CustomContextMenu);
    FHeader->setSectionsMovable(true);
    FHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(FView, 1);

    FFooter = new TGridFooter(FView, this);
    FFooter->setObjectName(QStringLiteral("Footer"));
    layout->addWidget(FFooter);

    auto* sync = new TDataSetCursorSync(FModel, FView->selectionModel(), this);
    sync->OnError = [](const std::exception&) { HandleError(); };

    FNavigator = new QWidget(this);
    FNavigator->setObjectName(QStringLiteral("Navigator"));
    auto* navigator = new QHBoxLayout(FNavigator);
    navigator->setContentsMargins(0, 0, 0, 0);
    navigator->setSpacing(0);
    FInfo = new QLabel(FNavigator);
    FInfo->setObjectName(QStringLiteral("NavigatorInfo"));
    FInfo->setContentsMargins(0, 0, 6, 0);
    navigator->addWidget(FInfo);
    FFirst = AddNavigatorAction(QStringLiteral("Primeiro"), QStringLiteral("acFirst"), QStyle::SP_MediaSkipBackward,
                                [](TDataSet& ADataSet) { ADataSet.First(); });
    FPrior = AddNavigatorAction(QStringLiteral("Anterior"), QStringLiteral("acPrior"), QStyle::SP_MediaSeekBackward,
                                [](TDataSet& ADataSet) { ADataSet.Prior(); });
    FNext = AddNavigatorAction(QString::fromUtf8("Próximo"), QStringLiteral("acNext"), QStyle::SP_MediaSeekForward,
                               [](TDataSet& ADataSet) { ADataSet.Next(); });
    FLast = AddNavigatorAction(QString::fromUtf8("Último"), QStringLiteral("acLast"), QStyle::SP_MediaSkipForward,
                               [](TDataSet& ADataSet) { ADataSet.Last(); });
    FMenuButton = new QToolButton(FNavigator);
    FMenuButton->setObjectName(QStringLiteral("btMenu"));
    FMenuButton->setAutoRaise(true);
    FMenuButton->setFocusPolicy(Qt::NoFocus);
    FMenuButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    FMenuButton->setToolTip(QString::fromUtf8("Ações"));
    FMenuButton->hide();
    navigator->addWidget(FMenuButton);
    navigator->addStretch();
    layout->addWidget(FNavigator);

    connect(FFindPanel, &QLineEdit::textChanged, this, [this](const QString& AText) { FProxy->SetFindText(AText); });
    connect(FMenuButton, &QToolButton::clicked, this, [this] {
        if (FPopupMenu)
            FPopupMenu->popup(QCursor::pos());
    });
    connect(FView, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        if (FPopupMenu)
            FPopupMenu->popup(FView->viewport()->mapToGlobal(APos));
    });
    connect(FHeader, &QWidget::customContextMenuRequested, this, &TManagementGrid::ShowColumnsMenu);
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { ApplyColumnState(); });
    const auto refresh = [this] {
        UpdateFooter();
        UpdateNavigator();
    };
    connect(FProxy, &QAbstractItemModel::modelReset, this, refresh);
    connect(FProxy, &QAbstractItemModel::layoutChanged, this, refresh);
    connect(FProxy, &QAbstractItemModel::rowsInserted, this, [this] { UpdateFooter(); });
    connect(FProxy, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateFooter(); });
    connect(FProxy, &QAbstractItemModel::dataChanged, this, [this] { UpdateFooter(); });
    connect(ADataSet, &TDataSet::CurrentChanged, this, [this] { UpdateNavigator(); });
    connect(ADataSet, &TDataSet::DataSetChanged, this, [this] { UpdateNavigator(); });
    connect(ADataSet, &TDataSet::RowInserted, this, [this] { UpdateNavigator(); });
    connect(ADataSet, &TDataSet::RowRemoved, this, [this] { UpdateNavigator(); });
    ApplyColumnState();
    UpdateNavigator();
}

QAction* TManagementGrid::AddNavigatorAction(const QString& AText, const QString& AName, int AIcon,
                                             std::function<void(TDataSet&)> AMove)
{
    auto* action = new QAction(style()->standardIcon(static_cast<QStyle::StandardPixmap>(AIcon)), AText, this);
    action->setObjectName(AName);
    action->setToolTip(AText);
    connect(action, &QAction::triggered, this, [this, AMove = std::move(AMove)] {
        try {
            if (FDataSet->Active())
                AMove(*FDataSet);
        } catch (...) {
            HandleError();
        }
        UpdateNavigator();
    });
    auto* button = new QToolButton(FNavigator);
    button->setObjectName(QStringLiteral("bt") + AName.mid(2));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    static_cast<QHBoxLayout*>(FNavigator->layout())->addWidget(button);
    return action;
}

void TManagementGrid::SetColumns(const QList<TDataSetColumn>& AColumns)
{
    FColumns = AColumns;
    FModel->SetColumns(AColumns);
    ApplyColumnState();
}

int TManagementGrid::ColumnOf(const QString& AFieldName) const
{
    for (int column = 0; column < FColumns.size(); ++column)
        if (FColumns.at(column).FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

void TManagementGrid::AddBand(const QString& ACaption, const QStringList& AFieldNames)
{
    FBands.append(TBand{ACaption, AFieldNames});
    ApplyColumnState();
}

void TManagementGrid::SetColumnHidden(const QString& AFieldName, bool AHidden)
{
    FHidden.removeAll(AFieldName);
    if (AHidden)
        FHidden.append(AFieldName);
    if (const int column = ColumnOf(AFieldName); column >= 0)
        FView->setColumnHidden(column, AHidden);
    FProxy->invalidate();
    FHeader->viewport()->update();
    UpdateFooter();
}

bool TManagementGrid::IsColumnHidden(const QString& AFieldName) const
{
    const int column = ColumnOf(AFieldName);
    return column < 0 || FView->isColumnHidden(column);
}

void TManagementGrid::SetColumnDelegate(const QString& AFieldName, QAbstractItemDelegate* ADelegate)
{
    FDelegates.insert(AFieldName, ADelegate);
    if (const int column = ColumnOf(AFieldName); column >= 0)
        FView->setItemDelegateForColumn(column, ADelegate);
}

void TManagementGrid::SetColumnWidth(const QString& AFieldName, int AWidth)
{
    FWidths.insert(AFieldName, AWidth);
    if (const int column = ColumnOf(AFieldName); column >= 0)
        FView->setColumnWidth(column, AWidth);
}

void TManagementGrid::SetSummary(const QString& AFieldName, TSummaryText AText)
{
    FSummaries.append({AFieldName, std::move(AText)});
    UpdateFooter();
}

void TManagementGrid::SortByField(const QString& AFieldName, Qt::SortOrder AOrder)
{
    FSortField = AFieldName;
    FSortOrder = AOrder;
    FProxy->setDynamicSortFilter(true);
    ApplyColumnState();
}

QStringList TManagementGrid::CustomizableFields() const
{
    QStringList result;
    for (const TDataSetColumn& column : FColumns)
        if (!FNotCustomizable.contains(column.FieldName, Qt::CaseInsensitive))
            result.append(column.FieldName);
    return result;
}

void TManagementGrid::SetPopupMenu(QMenu* AMenu)
{
    FPopupMenu = AMenu;
    FMenuButton->setVisible(AMenu != nullptr);
}

void TManagementGrid::SetFindPanelVisible(bool AValue) { FFindPanel->setVisible(AValue); }

void TManagementGrid::ApplyColumnState()
{
    for (int column = 0; column < FProxy->columnCount(); ++column) {
        FView->setColumnHidden(column, false);
        FView->setItemDelegateForColumn(column, nullptr);
    }
    for (const QString& field : std::as_const(FHidden))
        if (const int column = ColumnOf(field); column >= 0)
            FView->setColumnHidden(column, true);
    for (auto it = FDelegates.cbegin(); it != FDelegates.cend(); ++it)
        if (const int column = ColumnOf(it.key()); column >= 0)
            FView->setItemDelegateForColumn(column, it.value());
    FView->resizeColumnsToContents();
    for (auto it = FWidths.cbegin(); it != FWidths.cend(); ++it)
        if (const int column = ColumnOf(it.key()); column >= 0)
            FView->setColumnWidth(column, it.value());
    FHeader->ClearBands();
    for (const TBand& band : std::as_const(FBands)) {
        QList<int> columns;
        for (const QString& field : band.Fields)
            if (const int column = ColumnOf(field); column >= 0)
                columns.append(column);
        if (!columns.isEmpty())
            FHeader->AddBand(band.Caption, columns);
    }
    if (!FSortField.isEmpty())
        if (const int column = ColumnOf(FSortField); column >= 0)
            FProxy->sort(column, FSortOrder);
    FProxy->invalidate();
    UpdateFooter();
}

void TManagementGrid::ShowColumnsMenu(const QPoint& APosition)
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

void TManagementGrid::UpdateFooter()
{
    if (!FFooter)
        return;
    for (int column = 0; column < FColumns.size(); ++column)
        FFooter->SetText(column, QString());
    for (const auto& [fieldName, text] : std::as_const(FSummaries)) {
        const int column = ColumnOf(fieldName);
        if (column < 0)
            continue;
        const TField* field = FModel->ColumnField(column);
        const bool whole = field && IsWholeNumberField(field);
        qint64 wholeSum = 0;
        double sum = 0.0;
        for (int row = 0; row < FProxy->rowCount(); ++row) {
            const QVariant value = FProxy->index(row, column).data(TDataSetTableModel::ValueRole);
            if (!value.isValid())
                continue;
            if (whole)
                wholeSum += value.toLongLong();
            else
                sum += value.toDouble();
        }
        FFooter->SetText(column, text(whole ? QVariant(wholeSum) : QVariant(sum)));
    }
}

void TManagementGrid::UpdateNavigator()
{
    const bool active = FDataSet && FDataSet->Active();
    const int count = active ? FDataSet->RecordCount() : 0;
    const int position = active ? FDataSet->RecNo() : 0;
    FFirst->setEnabled(active && position > 1);
    FPrior->setEnabled(active && position > 1);
    FNext->setEnabled(active && position < count);
    FLast->setEnabled(active && position < count);
    FInfo->setText(QStringLiteral("Registro %1 de %2").arg(position).arg(count));
}

QSpinBox* TManagementFilters::NewProdOrdIdEdit(QWidget* AParent)
{
    auto* edit = new TNumberEdit(AParent);
    edit->setObjectName(QStringLiteral("edtProdOrdId"));
    edit->setRange(0, std::numeric_limits<int>::max());
    return edit;
}

QLineEdit* TManagementFilters::NewProdOrdTitleEdit(QWidget* AParent)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QStringLiteral("edtProdOrdTitle"));
    edit->setMaxLength(100);
    return edit;
}

int TManagementFilters::AddCaptioned(QGridLayout* AGrid, QWidget* AParent,
                                     std::initializer_list<std::pair<QString, QWidget*>> AEditors)
{
    int column = 0;
    for (const auto& [caption, editor] : AEditors) {
        auto* label = new QLabel(caption, AParent);
        label->setBuddy(editor);
        AGrid->addWidget(label, 0, column);
        AGrid->addWidget(editor, 1, column);
        ++column;
    }
    return column;
}
