/*
 * Puts the day's caption over a two-column grid of the dataset's times and ties a menu of two
 * commands to a button added to the grid. The frame keeps a plain pointer to the dataset, which
 * may be null, and the procedure it was given; both commands test what they need each time they
 * run. Copying only hands the dataset on to that procedure, while clearing deletes the rows right
 * here.
 */
#include "Business.Shift.ScheduleFrame.h"

#include "Business.ShiftSchedule.Enums.h"
#include "Base.DataSetGrid.h"
#include "Base.GridDelegates.h"
#include "MasterData.Editors.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.h"

#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TShiftScheduleFrame::TShiftScheduleFrame(QWidget* AOwner, TDataSet* ADataset, TShiftScheduleCopyProc ACopyProc)
    : TBaseFrame(AOwner), FDataSet(ADataset), FCopyProc(std::move(ACopyProc))
{
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont font = FTitle->font();
    font.setBold(true);
    FTitle->setFont(font);
    FTitle->setText(TShiftDayOfTheWeekEnumHelper::Caption(
        TShiftDayOfTheWeekEnumHelper::FromNumber(ADataset ? ADataset->Tag() : 0)));
    RootLayout()->addWidget(FTitle);

    // Both fields get their text handler before the grid is built over them. A field that the
    // dataset lacks is passed over, and a null dataset leaves nothing to prepare.
    if (ADataset)
        for (const QString& name : {QStringLiteral("StartTime"), QStringLiteral("FinishTime")})
            if (TField* field = ADataset->FindField(name))
                SetHourMinuteText(*field);
    TDataSetGridOptions gridOptions;
    gridOptions.Buttons = TDataSetGridOptions::nbEditing;
    gridOptions.FindPanel = TDataSetGridOptions::TFindPanel::Hidden;
    gridOptions.ShowInfo = false;
    gridOptions.ViewObjectName = QStringLiteral("grdView");
    FGrid = new TDataSetGrid(ADataset,
                             TDataSetGrid::FieldColumns({QStringLiteral("StartTime"), QStringLiteral("FinishTime")}),
                             gridOptions, this);
    FGrid->setObjectName(QStringLiteral("grdSchedules"));
    // One delegate serves both columns.
    auto* times = new TTimeEditDelegate(FGrid);
    FGrid->SetColumnDelegate(QStringLiteral("StartTime"), times);
    FGrid->SetColumnDelegate(QStringLiteral("FinishTime"), times);
    // The start and the finish share the grid's width (a stretched last section of its own would keep its
    // default width and push the finish out of a narrow day).
    FGrid->View()->horizontalHeader()->setStretchLastSection(false);
    FGrid->View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    RootLayout()->addWidget(FGrid, 1);

    FOptions = new QMenu(this);
    FCopyTo = FOptions->addAction(QStringLiteral("Copiar para..."));
    FClear = FOptions->addAction(QStringLiteral("Limpar"));
    ActionList()->Connect(FCopyTo, [this] { acCopyToExecute(); });
    ActionList()->Connect(FClear, [this] { acClearExecute(); });
    QToolButton* options = FGrid->AddCustomButton(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                  QString::fromUtf8("Opções"), QStringLiteral("btOptions"));
    connect(options, &QToolButton::clicked, this, [this] { FOptions->exec(QCursor::pos()); });
}

void TShiftScheduleFrame::acCopyToExecute()
{
    // An empty std::function throws when it is called, so the procedure is tested together with
    // the dataset.
    if (!FDataSet || !FDataSet->Active() || FDataSet->IsEmpty() || !FCopyProc)
        return;
    FCopyProc(FDataSet);
}

void TShiftScheduleFrame::acClearExecute()
{
    if (!FDataSet || !FDataSet->Active())
        return;
    // A row still being inserted is dropped first, so that the emptiness test and the loop below
    // deal with the rows that remain without it.
    if (FDataSet->State() == dsInsert)
        FDataSet->Cancel();
    if (FDataSet->IsEmpty())
        return;
    TDataSetControlsOff off(FDataSet);
    // Going back to the first row in each round makes the loop independent of where Delete leaves
    // the cursor: three rows take three rounds. An exception from Delete ends it with the
    // remaining rows in place.
    while (!FDataSet->IsEmpty()) {
        FDataSet->First();
        FDataSet->Delete();
    }
}
