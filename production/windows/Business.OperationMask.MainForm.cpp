/*
 * Builds the window that edits one operation mask and keeps its buttons in step with the data. The
 * constructor declares the master fields, then the nested rows, then the widgets, because the grid
 * is created over FItems and set up with FRows. FormCreate later adds the validator, the row rules
 * and the signals that refresh the delete button. State changes of the mask arrive in
 * UpdateActionsState, which switches the pick-list filter and both buttons; changes of the rows
 * arrive in UpdateDeleteState, which only touches the delete button. What a row does when it is
 * added or edited is left to FRows.
 */
#include "Business.OperationMask.MainForm.h"

#include "Base.DataSetGrid.h"
#include "Base.FormVocabulary.h"
#include "Business.OperationRows.h"
#include "Business.ProdOrd.Grid.Helpers.h"
#include "Zo.DataSet.Links.h"
#include "Zo.DataSet.Model.h"
#include "Zo.DataSet.PickList.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"
#include "Zo.Widgets.GridFooter.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TOperationMaskMainForm::TOperationMaskMainForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner)
{
    setObjectName(QStringLiteral("OperationMaskMainForm"));
    setWindowTitle(QString::fromUtf8("Máscara de operações"));
    odsMaster()->SetObjectClass(QStringLiteral("TOperationMaskDto"));
    odsMaster()->AddFieldDef(LabelledFieldDef("Title", ftString, 50, QString::fromUtf8("Título da máscara")));
    odsMaster()->AddFieldDef(QStringLiteral("Items"), ftDataSet);
    // Must come before BuildLayout: the grid takes FItems as its dataset and FRows for its pick
    // lists, and both are still null until this call.
    DeclareItems();
    BuildLayout();
}

void TOperationMaskMainForm::DeclareItems()
{
    FItems = NewNestedDataSet(odsMaster(), QStringLiteral("Items"), QStringLiteral("odsItems"),
                              QStringLiteral("TOperationMaskItemDto"), QStringLiteral("OperationMaskId"));
    // Hidden and without a caption: the rows carry the field that the call above names, but it is
    // nothing for the user to see.
    FItems->AddFieldDef(HiddenFieldDef(LabelledFieldDef("OperationMaskId", ftInteger, 0, QString())));
    // FRows gets the master as well as the rows, since a load of either one must keep its rules
    // from firing.
    FRows = new TOperationRows(TOperationRows::TKind::MaskItems, FItems, odsMaster(), this);
    // Called without a callback, so in a mask the remarks are declared directly after the times.
    FRows->DeclareFields();
}

void TOperationMaskMainForm::BuildLayout()
{
    // Counts on the content group having a QVBoxLayout; with another kind of layout the cast gives
    // null and the calls below would have nothing to add to.
    auto* content = qobject_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    BuildTitle(content);
    auto* group = new QGroupBox(QString::fromUtf8("Operações"), LayoutGroupContent());
    group->setObjectName(QStringLiteral("grpOperations"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(NewOperationButtons(group));
    // The stretch of 1, here and for the group below, hands spare height to the grid; the title
    // and the buttons keep their own.
    groupLayout->addWidget(NewOperationsGrid(group), 1);
    content->addWidget(group, 1);
    resize(860, 520);
}

void TOperationMaskMainForm::BuildTitle(QVBoxLayout* AContent)
{
    auto* form = new QFormLayout();
    FTitle = new QLineEdit(LayoutGroupContent());
    FTitle->setObjectName(QStringLiteral("edtTitle"));
    // The field name travels as a dynamic property, so it has to stay equal to the name declared
    // in the constructor.
    FTitle->setProperty("dataField", QStringLiteral("Title"));
    // The same 50 as the size of the Title field; change the two together.
    FTitle->setMaxLength(50);
    auto* titleLabel = new QLabel(QString::fromUtf8("Título da máscara"), LayoutGroupContent());
    titleLabel->setBuddy(FTitle);
    form->addRow(titleLabel, FTitle);
    AContent->addLayout(form);
}

// Makes one button of the row above the grid. AText serves twice: "Inserir" is the caption and
// gives the hint "Inserir operação". AProc is a member function of this window, so a further
// button needs only a method and a call here.
QToolButton* TOperationMaskMainForm::NewOperationButton(QWidget* AParent, const char* AName, const QString& AText,
                                                        QStyle::StandardPixmap AIcon,
                                                        void (TOperationMaskMainForm::*AProc)())
{
    auto* button = new QToolButton(AParent);
    button->setObjectName(QLatin1String(AName));
    button->setText(AText);
    button->setToolTip(AText + QString::fromUtf8(" operação"));
    button->setIcon(style()->standardIcon(AIcon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The click runs AProc through the action list instead of calling it directly. AProc is
    // captured by value because the parameter is gone by the time of the click, and the window as
    // context object ends the connection with it.
    connect(button, &QToolButton::clicked, this,
            [this, AProc] { ActionList()->Run([this, AProc] { (this->*AProc)(); }); });
    return button;
}

QHBoxLayout* TOperationMaskMainForm::NewOperationButtons(QWidget* AParent)
{
    auto* buttons = new QHBoxLayout();
    FInsertOperation = NewOperationButton(AParent, "btInsertOperation", QStringLiteral("Inserir"),
                                          QStyle::SP_FileDialogNewFolder, &TOperationMaskMainForm::InsertOperation);
    FDeleteOperation = NewOperationButton(AParent, "btDeleteOperation", QStringLiteral("Excluir"), QStyle::SP_TrashIcon,
                                          &TOperationMaskMainForm::DeleteOperation);
    buttons->addWidget(FInsertOperation);
    buttons->addWidget(FDeleteOperation);
    buttons->addStretch();
    return buttons;
}

TDataSetGrid* TOperationMaskMainForm::NewOperationsGrid(QWidget* AParent)
{
    // The grid is reduced to its rows and footer: no navigator buttons, no information panel and
    // no find panel.
    TDataSetGridOptions options;
    options.Buttons = 0;
    options.ShowInfo = false;
    options.FindPanel = TDataSetGridOptions::TFindPanel::Hidden;
    // No editor for a click on the current cell: the view would wait to tell it from a double click and
    // take the keys typed meanwhile as a search for a row, so that they were lost.
    options.EditTriggers =
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
    options.ViewObjectName = QStringLiteral("grdOperations");
    // The order of these columns is the order of TOperationColumn in the header. InsertOperation
    // addresses a cell by colJobType (1), so a column added or moved here has to be moved there
    // too.
    FGrid = new TDataSetGrid(FItems,
                             {
                                 {QStringLiteral("Sequence"), QStringLiteral("Seq.")},
                                 {QStringLiteral("JobTypeId"), QString::fromUtf8("Tipo de serviço")},
                                 {QStringLiteral("SetupTimeFormatted"), QStringLiteral("Tempo de setup")},
                                 {QStringLiteral("UnitaryTimeFormatted"), QString::fromUtf8("Tempo unitário")},
                                 {QStringLiteral("Commentary"), QString::fromUtf8("Observações")},
                                 {QStringLiteral("JobResourceId"), QString::fromUtf8("Recurso específico")},
                             },
                             options, AParent);
    FGrid->setObjectName(QStringLiteral("grdOperationsGrid"));
    // Gives the grid what it shares with the order editor's and returns the two pick-list
    // delegates, which the window keeps for its accessors. It runs before the widths are measured
    // below.
    const TOperationRowsPickLists pickLists = SetUpOperationRowsGrid(FGrid, FRows);
    FJobTypeDelegate = pickLists.JobType;
    FJobResourceDelegate = pickLists.JobResource;
    // The columns of the times and the job type at least as wide as their captions, which the header draws
    // bold while a row is selected.
    for (const char* field : {"JobTypeId", "SetupTimeFormatted", "UnitaryTimeFormatted"})
        if (const int column = FGrid->ColumnOf(QLatin1String(field)); column >= 0)
            FGrid->SetColumnWidth(QLatin1String(field),
                                  std::max(FGrid->View()->columnWidth(column),
                                           FGrid->View()->horizontalHeader()->sectionSizeHint(column)));
    return FGrid;
}

void TOperationMaskMainForm::FormCreate()
{
    TMainDtoMultiRecordBaseForm::FormCreate();
    SetRequiredTextValidator(FTitle, QString::fromUtf8("Necessário informar o título para a máscara de operações."));
    // The rules look the fields up by name, so they can only be installed after the constructor
    // has declared them.
    FRows->InstallRules();

    // Whether there is a row to delete can change by opening, loading, scrolling, inserting,
    // removing or cancelling, so each of these signals leads to the same check. The braces need
    // signals of one type; the others are connected singly.
    for (const auto signal : {&TDataSet::DataSetChanged, &TDataSet::CurrentChanged})
        connect(FItems, signal, this, &TOperationMaskMainForm::UpdateDeleteState);
    connect(FItems, &TDataSet::RowInserted, this, &TOperationMaskMainForm::UpdateDeleteState);
    connect(FItems, &TDataSet::RowRemoved, this, &TOperationMaskMainForm::UpdateDeleteState);
    connect(FItems, &TDataSet::StateChanged, this, &TOperationMaskMainForm::UpdateDeleteState);
    // Sets the button once by hand, as the connections above only report later changes.
    UpdateDeleteState();
}

void TOperationMaskMainForm::LoadLookupRecords()
{
    TMainDtoMultiRecordBaseForm::LoadLookupRecords();
    // Active rows only, while the mask is being edited (UpdateActionsState keeps it so).
    FRows->SetEditing(IsEditing());
    // Filled after the filter has been set, so the lists match the window's state from the start.
    FRows->LoadPickLists();
}

void TOperationMaskMainForm::UpdateActionsState(TDataSetState AState)
{
    TMainDtoMultiRecordBaseForm::UpdateActionsState(AState);
    const bool editing = AState == dsEdit || AState == dsInsert;
    // Runs at each change of state, so that leaving the edit turns the filter off again and
    // inactive names reappear.
    FRows->SetEditing(editing);
    // An open but empty dataset still counts as having a mask while one is being inserted: Active,
    // IsEmpty and dsInsert give true, the same with dsBrowse gives false.
    const bool hasMask = odsMaster()->Active() && (!odsMaster()->IsEmpty() || editing);
    FInsertOperation->setEnabled(hasMask);
    FDeleteOperation->setEnabled(hasMask && FItems->Active() && !FItems->IsEmpty());
}

void TOperationMaskMainForm::InsertOperation()
{
    // The same condition as hasMask in UpdateActionsState, turned round, so the method does
    // nothing where its button would be disabled.
    if (!odsMaster()->Active() || (odsMaster()->IsEmpty() && !IsEditing()))
        return;
    FItems->Append();
    QTableView* view = FGrid->View();
    view->setFocus();
    // The new row already has its sequence from the rule in TOperationRows, so the cursor goes to
    // the first cell the user has to fill, the job type. The record number is translated to the
    // grid's own index, which is invalid if the row is not shown.
    const QModelIndex cell = FGrid->ShownIndex(FItems->RecNo(), colJobType);
    if (cell.isValid())
        view->setCurrentIndex(cell);
}

void TOperationMaskMainForm::DeleteOperation()
{
    if (!FItems->Active() || FItems->IsEmpty())
        return;
    // A row that was never posted is dropped by cancelling its insert; only a posted row goes on
    // to Delete.
    if (FItems->State() == dsInsert) {
        FItems->Cancel();
        return;
    }
    FItems->Delete();
}

void TOperationMaskMainForm::UpdateDeleteState()
{
    // The insert button's state stands for "there is a mask", as UpdateActionsState last set it. A
    // change in the rows alone therefore needs no second look at the master.
    FDeleteOperation->setEnabled(FInsertOperation->isEnabled() && FItems->Active() && !FItems->IsEmpty());
}

QTableView* TOperationMaskMainForm::grdOperations() const { return FGrid->View(); }

TDataSetTableModel* TOperationMaskMainForm::OperationsModel() const { return FGrid->Model(); }

TGridFooter* TOperationMaskMainForm::OperationsFooter() const { return FGrid->Footer(); }

QString TOperationMaskMainForm::SetupTimeSumText() const
{
    // Asked for by the column that shows the time, not by the seconds field, which is hidden in a
    // mask.
    return FGrid->SummaryText(QStringLiteral("SetupTimeFormatted"));
}

QString TOperationMaskMainForm::UnitaryTimeSumText() const
{
    return FGrid->SummaryText(QStringLiteral("UnitaryTimeFormatted"));
}

TDataSet* TOperationMaskMainForm::cdsJobTypes() const { return FRows->JobTypes(); }

TDataSet* TOperationMaskMainForm::cdsJobResources() const { return FRows->JobResources(); }
