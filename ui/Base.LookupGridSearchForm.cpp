#include "Base.LookupGridSearchForm.h"

#include "Zo.DataSet.Model.h"
#include "Zo.Dialogs.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

TBaseLookupGridSearchForm::TBaseLookupGridSearchForm(QWidget* AOwner) : TBaseLookupSearchForm(AOwner)
{
    FFindPanel = new QLineEdit(LayoutGroupContent());
    FFindPanel->setObjectName(QStringLiteral("FindPanel"));
    FFindPanel->setPlaceholderText(QStringLiteral("Pesquisar..."));
    FFindPanel->setClearButtonEnabled(true);
    FGrid = new QTableView(LayoutGroupContent());
    FGrid->setObjectName(QStringLiteral("grdRecords"));
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->verticalHeader()->setDefaultSectionSize(22);
    if (auto* layout = qobject_cast<QVBoxLayout*>(LayoutGroupContent()->layout())) {
        layout->addWidget(FFindPanel);
        layout->addWidget(FGrid, 1);
    }
    connect(FGrid, &QTableView::doubleClicked, this, [this] { acOk()->trigger(); });
    auto* choose = new QAction(FGrid);
    choose->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    choose->setShortcutContext(Qt::WidgetShortcut);
    FGrid->addAction(choose);
    connect(choose, &QAction::triggered, this, [this] {
        if (FGrid->currentIndex().isValid())
            acOk()->trigger();
    });
}

void TBaseLookupGridSearchForm::showEvent(QShowEvent* AEvent)
{
    TBaseLookupSearchForm::showEvent(AEvent);
    if (AEvent->spontaneous())
        return;
    FGrid->setFocus(Qt::OtherFocusReason);
    // The current row of the candidates is the grid's current row, so Enter chooses it at once.
    if (!FGrid->currentIndex().isValid() && FFind && FFind->rowCount() > 0 && FModel) {
        const int row = std::max(0, odsRecords()->RecNo() - 1);
        for (int column = 0; column < FFind->columnCount(); ++column)
            if (!FGrid->isColumnHidden(column)) {
                FGrid->setCurrentIndex(FFind->index(std::min(row, FFind->rowCount() - 1), column));
                break;
            }
    }
}

void TBaseLookupGridSearchForm::PrepareSearch()
{
    TBaseLookupSearchForm::PrepareSearch();
    QList<TDataSetColumn> columns;
    for (int i = 0; i < odsRecords()->FieldCount(); ++i)
        columns.append({odsRecords()->Fields(i)->FieldName(), {}, true});
    FModel = new TDataSetTableModel(odsRecords(), this);
    FModel->SetColumns(columns);
    FModel->OnError = [](const std::exception&) { TDialogs::HandleException(std::current_exception()); };
    FFind = new QSortFilterProxyModel(this);
    FFind->setSourceModel(FModel);
    FFind->setFilterCaseSensitivity(Qt::CaseInsensitive);
    FFind->setFilterKeyColumn(-1);
    FGrid->setModel(FFind);
    FSync = new TDataSetCursorSync(FModel, FGrid->selectionModel(), this);
    FSync->OnError = [](const std::exception&) { TDialogs::HandleException(std::current_exception()); };
    connect(FFindPanel, &QLineEdit::textChanged, FFind, &QSortFilterProxyModel::setFilterFixedString);
    FGrid->resizeColumnsToContents();
    for (int column = 0; column < columns.size(); ++column) {
        const TField* field = odsRecords()->Fields(column);
        if (field->FieldName().compare(QLatin1String("Inactive"), Qt::CaseInsensitive) == 0 || !field->Visible())
            FGrid->setColumnHidden(column, true);
        else if (field->FieldName().endsWith(QLatin1String("Id"), Qt::CaseInsensitive)
                 && FGrid->columnWidth(column) > 35)
            FGrid->setColumnWidth(column, 35);
    }
}

bool TBaseLookupGridSearchForm::PrepareChoice()
{
    return TBaseLookupSearchForm::PrepareChoice() && FSync && FSync->MoveToShownRow();
}
