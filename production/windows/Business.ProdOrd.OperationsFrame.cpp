/*
 * Shows production order operations in a banded grid and offers a popup menu to import, export or
 * reopen them. The frame does none of those three jobs itself: it runs the procedures handed to
 * its constructor through the grid's RunAction. It keeps the order, item and operation data sets
 * and reads them again whenever the menu is about to open, so the entries follow the rows that are
 * current then. Reading those values and deciding on them are separate steps, and the decision
 * needs no data set.
 */
#include "Business.ProdOrd.OperationsFrame.h"

#include "Base.DataSetGrid.h"
#include "Base.GridDelegates.h"
#include "Business.GlobalData.h"
#include "Business.OperationRows.h"
#include "Business.ProdOrd.Grid.Helpers.h"
#include "Zo.Components.ObjectDataSet.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The cost columns, listed once for hiding them and for their footer sums. The "Valor de custo"
// band names them again, so a field added here belongs there too.
const char* const CostSumFields[] = {"CostPerHour", "UnitaryCost", "TotalCost"};

} // namespace

// AOperations must not be null, since the initializer list already dereferences it. The order and
// item data sets are tested before use in CurrentMenuState, and an empty procedure leaves its
// entry without effect.
TProdOrdOperationsFrame::TProdOrdOperationsFrame(QWidget* AOwner, TDataSet* AProdOrdDataSet, TDataSet* AItemDataSet,
                                                 TOperationRows* AOperations, TProc AImportMask, TProc AExportMask,
                                                 TProc AReopenOperation)
    : TBaseFrame(AOwner), FProdOrd(AProdOrdDataSet), FItems(AItemDataSet), FOperations(AOperations->Rows())
{
    setObjectName(QStringLiteral("ProdOrdOperationsFrame"));
    // "Unitário" and "Total" each title two columns, one for time and one for cost; only the bands
    // added below tell them apart.
    FGrid =
        new TDataSetGrid(AOperations->Rows(),
                         {
                             {QStringLiteral("Sequence"), QStringLiteral("Seq.")},
                             {QStringLiteral("JobTypeId"), QString::fromUtf8("Tipo de serviço")},
                             {QStringLiteral("JobResourceId"), QString::fromUtf8("Recurso específico")},
                             {QStringLiteral("SetupTimeFormatted"), QStringLiteral("Setup")},
                             {QStringLiteral("UnitaryTimeFormatted"), QString::fromUtf8("Unitário")},
                             {QStringLiteral("TotalTimeFormatted"), QStringLiteral("Total"), true},
                             {QStringLiteral("TotalTimeWithSetupFormatted"), QStringLiteral("Total c/ setup"), true},
                             {QStringLiteral("Commentary"), QString::fromUtf8("Observações")},
                             {QStringLiteral("BatchTransfer"), QStringLiteral("Transf. de lote")},
                             {QStringLiteral("Finished"), QStringLiteral("Finalizado"), true},
                             {QStringLiteral("CostPerHour"), QStringLiteral("Por hora"), true},
                             {QStringLiteral("UnitaryCost"), QString::fromUtf8("Unitário"), true},
                             {QStringLiteral("TotalCost"), QStringLiteral("Total"), true},
                             {QStringLiteral("SetupTimeInSeconds"), QString(), true},
                             {QStringLiteral("UnitaryTimeInSeconds"), QString(), true},
                             {QStringLiteral("TotalTimeInSeconds"), QString(), true},
                             {QStringLiteral("TotalTimeWithSetupInSeconds"), QString(), true},
                         },
                         this);
    FGrid->setObjectName(QStringLiteral("grdOperations"));
    FGrid->SetCompactFindPanel(true);
    FGrid->SetStretchField(QStringLiteral("Commentary"));
    // The raw seconds have no title and stay hidden; the user sees the times in the Formatted
    // columns.
    for (const char* field :
         {"SetupTimeInSeconds", "UnitaryTimeInSeconds", "TotalTimeInSeconds", "TotalTimeWithSetupInSeconds"})
        FGrid->SetColumnHidden(QLatin1String(field));
    // One flag decides both the hidden columns and the footer sums, so an employee who does not
    // manage costs gets neither.
    FCostColumnsVisible = EmployeeManagesCosts();
    for (const char* field : CostSumFields)
        FGrid->SetColumnHidden(QLatin1String(field), !FCostColumnsVisible);

    const TOperationRowsPickLists pickLists = SetUpOperationRowsGrid(FGrid, AOperations);
    FJobTypeDelegate = pickLists.JobType;
    FJobResourceDelegate = pickLists.JobResource;

    // The four bands take 3 + 4 + 3 + 3 = 13 columns, which are the 17 of the grid less the four
    // hidden ones in seconds.
    FGrid->AddBand(QString::fromUtf8("Operação"),
                   {QStringLiteral("Sequence"), QStringLiteral("JobTypeId"), QStringLiteral("JobResourceId")});
    FGrid->AddBand(QStringLiteral("Tempo"),
                   {QStringLiteral("SetupTimeFormatted"), QStringLiteral("UnitaryTimeFormatted"),
                    QStringLiteral("TotalTimeFormatted"), QStringLiteral("TotalTimeWithSetupFormatted")});
    FGrid->AddBand(QStringLiteral("Detalhes"),
                   {QStringLiteral("Commentary"), QStringLiteral("BatchTransfer"), QStringLiteral("Finished")});
    FGrid->AddBand(QStringLiteral("Valor de custo"),
                   {QStringLiteral("CostPerHour"), QStringLiteral("UnitaryCost"), QStringLiteral("TotalCost")});
    // The footer: the money columns (for who sees them) beside the time sums.
    if (FCostColumnsVisible)
        for (const char* field : CostSumFields)
            FGrid->SetSummary(QLatin1String(field),
                              [](const QVariant& ASum) { return TCurrencyDelegate::FormatMoney(ASum.toDouble()); });
    RootLayout()->addWidget(FGrid, 1);

    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("popOperations"));
    // The click handler holds its own copy of AProc, because the parameter is gone by the time the
    // user clicks.
    const auto addEntry = [this](const QString& AText, const QString& AName, TProc AProc) {
        QAction* action = FMenu->addAction(AText);
        action->setObjectName(AName);
        connect(action, &QAction::triggered, this, [this, AProc] {
            if (AProc)
                FGrid->RunAction(AProc);
        });
        return action;
    };
    FImport = addEntry(QString::fromUtf8("Importar operações..."), QStringLiteral("acImportOperations"),
                       std::move(AImportMask));
    FExport = addEntry(QString::fromUtf8("Exportar operações..."), QStringLiteral("acExportOperations"),
                       std::move(AExportMask));
    FMenu->addSeparator();
    FReopen = addEntry(QString::fromUtf8("Reabrir operação selecionada"), QStringLiteral("acReopenOperation"),
                       std::move(AReopenOperation));
    // aboutToShow fires before the menu appears, so the button and the right click both get fresh
    // entries without updating them on their own. Between openings the enabled flags may be out of
    // date.
    connect(FMenu, &QMenu::aboutToShow, this, &TProdOrdOperationsFrame::UpdateMenuState);

    // The navigator's one extra button opens the menu at the mouse, as a right click in the rows does.
    FMenuButton = FGrid->AddCustomButton(style()->standardIcon(QStyle::SP_FileDialogListView),
                                         QString::fromUtf8("Importar, exportar e reabrir operações"),
                                         QStringLiteral("btOperationsMenu"));
    FMenuButton->defaultAction()->setText(QString::fromUtf8("Operações"));
    // popup returns at once, so this RunAction ends before an entry is picked; the entry then goes
    // through a RunAction of its own.
    connect(FMenuButton->defaultAction(), &QAction::triggered, this,
            [this] { FGrid->RunAction([this] { FMenu->popup(QCursor::pos()); }); });
    // A scroll area reports this position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the view would shift the menu by the size of the headers.
    FGrid->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGrid->View(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { FMenu->popup(FGrid->View()->viewport()->mapToGlobal(APos)); });

    UpdateMenuState();
}

// Import needs an order being edited, the other two a browsed one, so they are never offered
// together. For example, a browsed, approved order on a finished operation gives Export and
// Reopen; once it goes to dsEdit, only Import is left.
TProdOrdOperationsFrame::TMenuState TProdOrdOperationsFrame::MenuStateFor(TDataSetState AOrderState, int AItemCount,
                                                                          bool AItemHasOperations,
                                                                          bool AOperationFinished,
                                                                          TProdOrdStatusEnum AStatus)
{
    TMenuState state;
    const bool editing = AOrderState == dsEdit || AOrderState == dsInsert;
    const bool browsing = AOrderState == dsBrowse;
    // Existing operations are not required, so an item that has none yet can be filled from a
    // mask.
    state.Import = editing && AItemCount > 0;
    state.Export = browsing && AItemHasOperations;
    state.Reopen = browsing && AItemHasOperations && AOperationFinished && AStatus == TProdOrdStatusEnum::Approved;
    return state;
}

TProdOrdOperationsFrame::TMenuState TProdOrdOperationsFrame::CurrentMenuState() const
{
    // This test comes first because the reads below need open data sets.
    if (!FProdOrd || !FItems || !FOperations || !FProdOrd->Active() || !FItems->Active() || !FOperations->Active())
        return {};
    const bool hasOperations = !FOperations->IsEmpty();
    // The && keeps the Finished field from being read when there is no operation row.
    const bool finished = hasOperations && FOperations->FieldByName(QStringLiteral("Finished")).AsBoolean();
    // Without a row there is no status to parse, so Draft stands in, which cannot enable Reopen.
    // An order being inserted may still count as empty, hence the IsEditing test that lets its own
    // status be read.
    const TProdOrdStatusEnum status =
        FProdOrd->IsEmpty() && !FProdOrd->IsEditing()
            ? TProdOrdStatusEnum::Draft
            : TProdOrdStatusEnumHelper::Parse(FProdOrd->FieldByName(QStringLiteral("Status")).AsString());
    return MenuStateFor(FProdOrd->State(), FItems->RecordCount(), hasOperations, finished, status);
}

// Uses all three actions without a null test, so the constructor calls it only after creating
// them.
void TProdOrdOperationsFrame::UpdateMenuState()
{
    const TMenuState state = CurrentMenuState();
    FImport->setEnabled(state.Import);
    FExport->setEnabled(state.Export);
    FReopen->setEnabled(state.Reopen);
}

QString TProdOrdOperationsFrame::FooterText(const QString& AFieldName) const { return FGrid->SummaryText(AFieldName); }

TGridFooter* TProdOrdOperationsFrame::Footer() const { return FGrid->Footer(); }
