#include "Business.OperationMask.MainForm.h"

#include "Base.DataSetGrid.h"
#include "Base.FormVocabulary.h"
#include "Business.JobResource.Utils.h"
#include "Business.ProdOrd.Grid.Helpers.h"
#include "Business.JobType.Utils.h"
#include "Business.ProdOrdItemOperation.Functions.h"
#include "Zo.Components.Lookup.Controller.h"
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

namespace {

const QString LookupChooser = QStringLiteral("TBaseLookupGridSearchForm");

QString SumText(const QVariant& ASeconds) { return SecondsToTimeText(VariantToIntDef(ASeconds, 0)); }

} // namespace

TOperationMaskMainForm::TOperationMaskMainForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner)
{
    setObjectName(QStringLiteral("OperationMaskMainForm"));
    setWindowTitle(QString::fromUtf8("Máscara de operações"));
    odsMaster()->SetObjectClass(QStringLiteral("TOperationMaskDto"));
    odsMaster()->AddFieldDef(LabelledFieldDef("Title", ftString, 50, QString::fromUtf8("Título da máscara")));
    odsMaster()->AddFieldDef(QStringLiteral("Items"), ftDataSet);
    DeclareItems();

    FJobTypes = new TDataSet(this);
    FJobTypes->setObjectName(QStringLiteral("cdsJobTypes"));
    FJobTypes->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FJobTypes->AddFieldDef(QStringLiteral("Name"), ftString, 100);
    FJobTypes->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    FJobTypes->CreateDataSet();
    FJobTypes->SetLogChanges(false);
    FJobResources = new TDataSet(this);
    FJobResources->setObjectName(QStringLiteral("cdsJobResources"));
    FJobResources->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FJobResources->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    FJobResources->AddFieldDef(QStringLiteral("JobTypeId"), ftInteger);
    FJobResources->AddFieldDef(QStringLiteral("Name"), ftString, 100);
    FJobResources->CreateDataSet();
    FJobResources->SetLogChanges(false);

    BuildLayout();
}

void TOperationMaskMainForm::DeclareItems()
{
    FItems = NewNestedDataSet(odsMaster(), QStringLiteral("Items"), QStringLiteral("odsItems"),
                              QStringLiteral("TOperationMaskItemDto"), QStringLiteral("OperationMaskId"));
    FItems->AddFieldDef(HiddenFieldDef(LabelledFieldDef("OperationMaskId", ftInteger, 0, QString())));
    FItems->AddFieldDef(LabelledFieldDef("Sequence", ftInteger, 0, QStringLiteral("Seq.")));
    FItems->AddFieldDef(LabelledFieldDef("JobTypeId", ftInteger, 0, QString::fromUtf8("Id do tipo de serviço")));
    FItems->AddFieldDef(LabelledFieldDef("JobTypeName", ftString, 50, QString::fromUtf8("Tipo de serviço")));
    FItems->AddFieldDef(HiddenFieldDef(
        LabelledFieldDef("JobTypeInactive", ftBoolean, 0, QString::fromUtf8("Tipo de serviço inativo"))));
    FItems->AddFieldDef(LabelledFieldDef("JobResourceId", ftInteger, 0, QStringLiteral("Id do recurso")));
    FItems->AddFieldDef(LabelledFieldDef("JobResourceName", ftString, 50, QStringLiteral("Recurso de trabalho")));
    FItems->AddFieldDef(
        HiddenFieldDef(LabelledFieldDef("JobResourceInactive", ftBoolean, 0, QStringLiteral("Recurso inativo"))));
    FItems->AddFieldDef(
        HiddenFieldDef(LabelledFieldDef("SetupTimeInSeconds", ftInteger, 0, QStringLiteral("Tempo de setup (secs.)"))));
    FItems->AddFieldDef(LabelledFieldDef("SetupTimeFormatted", ftString, 20, QStringLiteral("Tempo de setup")));
    FItems->AddFieldDef(HiddenFieldDef(
        LabelledFieldDef("UnitaryTimeInSeconds", ftInteger, 0, QString::fromUtf8("Tempo unitário (secs.)"))));
    FItems->AddFieldDef(LabelledFieldDef("UnitaryTimeFormatted", ftString, 20, QString::fromUtf8("Tempo unitário")));
    FItems->AddFieldDef(LabelledFieldDef("Commentary", ftString, 500, QString::fromUtf8("Observações")));

    TLookupInfoCollection& lookups = TLookupController::Install(*FItems);
    lookups.Add(QStringLiteral("TJobTypeDto"), LookupChooser)
        .AddKey(QStringLiteral("JobTypeId"), QStringLiteral("Id"))
        .AddResult(QStringLiteral("JobTypeName"), QStringLiteral("Name"))
        .AddResult(QStringLiteral("JobTypeInactive"), QStringLiteral("Inactive"));
    lookups.Add(QStringLiteral("TJobResourceDto"), LookupChooser)
        .AddKey(QStringLiteral("JobResourceId"), QStringLiteral("Id"))
        .AddResult(QStringLiteral("JobResourceName"), QStringLiteral("Name"))
        .AddResult(QStringLiteral("JobResourceInactive"), QStringLiteral("Inactive"));
}

void TOperationMaskMainForm::BuildLayout()
{
    auto* content = qobject_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    auto* form = new QFormLayout();
    FTitle = new QLineEdit(LayoutGroupContent());
    FTitle->setObjectName(QStringLiteral("edtTitle"));
    FTitle->setProperty("dataField", QStringLiteral("Title"));
    FTitle->setMaxLength(50);
    auto* titleLabel = new QLabel(QString::fromUtf8("Título da máscara"), LayoutGroupContent());
    titleLabel->setBuddy(FTitle);
    form->addRow(titleLabel, FTitle);
    content->addLayout(form);

    auto* group = new QGroupBox(QString::fromUtf8("Operações"), LayoutGroupContent());
    group->setObjectName(QStringLiteral("grpOperations"));
    auto* groupLayout = new QVBoxLayout(group);
    auto* buttons = new QHBoxLayout();
    FInsertOperation = new QToolButton(group);
    FInsertOperation->setObjectName(QStringLiteral("btInsertOperation"));
    FInsertOperation->setText(QStringLiteral("Inserir"));
    FInsertOperation->setToolTip(QString::fromUtf8("Inserir operação"));
    FInsertOperation->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    FInsertOperation->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FDeleteOperation = new QToolButton(group);
    FDeleteOperation->setObjectName(QStringLiteral("btDeleteOperation"));
    FDeleteOperation->setText(QStringLiteral("Excluir"));
    FDeleteOperation->setToolTip(QString::fromUtf8("Excluir operação"));
    FDeleteOperation->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    FDeleteOperation->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    buttons->addWidget(FInsertOperation);
    buttons->addWidget(FDeleteOperation);
    buttons->addStretch();
    groupLayout->addLayout(buttons);

    TDataSetGridOptions options;
    options.Buttons = 0;
    options.ShowInfo = false;
    options.FindPanel = TDataSetGridOptions::TFindPanel::Hidden;
    // No editor for a click on the current cell: the view would wait to tell it from a double click and
    // take the keys typed meanwhile as a search for a row, so that they were lost.
    options.EditTriggers =
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
    options.ViewObjectName = QStringLiteral("grdOperations");
    FGrid = new TDataSetGrid(FItems,
                             {
                                 {QStringLiteral("Sequence"), QStringLiteral("Seq.")},
                                 {QStringLiteral("JobTypeId"), QString::fromUtf8("Tipo de serviço")},
                                 {QStringLiteral("SetupTimeFormatted"), QStringLiteral("Tempo de setup")},
                                 {QStringLiteral("UnitaryTimeFormatted"), QString::fromUtf8("Tempo unitário")},
                                 {QStringLiteral("Commentary"), QString::fromUtf8("Observações")},
                                 {QStringLiteral("JobResourceId"), QString::fromUtf8("Recurso específico")},
                             },
                             options, group);
    FGrid->setObjectName(QStringLiteral("grdOperationsGrid"));
    FGrid->SetStrikeOut([](const TRowView& ARow) {
        return ARow.AsBoolean(QStringLiteral("JobTypeInactive"))
               || ARow.AsBoolean(QStringLiteral("JobResourceInactive"));
    });
    using TOffer = TProdOrdPickListDelegate::TOffer;
    FJobTypeDelegate = new TProdOrdPickListDelegate(FJobTypes, FItems, QStringLiteral("JobTypeName"), false, FGrid,
                                                    TOffer::ActiveRowsWhileListFiltered);
    FJobResourceDelegate = new TProdOrdPickListDelegate(FJobResources, FItems, QStringLiteral("JobResourceName"), true,
                                                        FGrid, TOffer::ActiveRowsWhileListFiltered);
    FGrid->SetColumnDelegate(QStringLiteral("JobTypeId"), FJobTypeDelegate);
    FGrid->SetColumnDelegate(QStringLiteral("JobResourceId"), FJobResourceDelegate);
    FGrid->SetSummary(QStringLiteral("SetupTimeFormatted"), &SumText, QStringLiteral("SetupTimeInSeconds"));
    FGrid->SetSummary(QStringLiteral("UnitaryTimeFormatted"), &SumText, QStringLiteral("UnitaryTimeInSeconds"));
    // The columns of the times and the job type at least as wide as their captions, which the header draws
    // bold while a row is selected.
    for (const char* field : {"JobTypeId", "SetupTimeFormatted", "UnitaryTimeFormatted"})
        if (const int column = FGrid->ColumnOf(QLatin1String(field)); column >= 0)
            FGrid->SetColumnWidth(QLatin1String(field),
                                  std::max(FGrid->View()->columnWidth(column),
                                           FGrid->View()->horizontalHeader()->sectionSizeHint(column)));
    groupLayout->addWidget(FGrid, 1);
    content->addWidget(group, 1);

    connect(FInsertOperation, &QToolButton::clicked, this,
            [this] { ActionList()->Run([this] { InsertOperation(); }); });
    connect(FDeleteOperation, &QToolButton::clicked, this,
            [this] { ActionList()->Run([this] { DeleteOperation(); }); });
    resize(860, 520);
}

void TOperationMaskMainForm::FormCreate()
{
    TMainDtoMultiRecordBaseForm::FormCreate();
    SetRequiredTextValidator(FTitle, QString::fromUtf8("Necessário informar o título para a máscara de operações."));
    FItems->SetIndexFieldNames(QStringLiteral("Sequence"));
    // The pick-list columns show names; the time texts are numbers.
    for (const char* field : {"JobTypeId", "JobResourceId"})
        FItems->FieldByName(QLatin1String(field)).SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (const char* field : {"SetupTimeFormatted", "UnitaryTimeFormatted"})
        FItems->FieldByName(QLatin1String(field)).SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FItems->OnDefineNewValues = [this](TObjectDataSet& ADataSet) {
        if (odsMaster()->IsSettingObject() || ADataSet.IsSettingObject())
            return;
        ADataSet.FieldByName(QStringLiteral("Sequence"))
            .SetAsInteger(TProdOrdItemOperationFunctions::GenerateSequence(ADataSet));
    };
    const auto timeText = [](const char* ASecondsField) {
        const QString seconds = QLatin1String(ASecondsField);
        return [seconds](const TField& AField, bool) {
            return SecondsToTimeText(AField.DataSet()->FieldByName(seconds).AsInteger());
        };
    };
    const auto timeSeconds = [](const char* ASecondsField) {
        const QString seconds = QLatin1String(ASecondsField);
        return [seconds](TField& AField, const QString& AText) {
            AField.DataSet()->FieldByName(seconds).SetAsInteger(TimeTextToSeconds(AText));
        };
    };
    TField& setup = FItems->FieldByName(QStringLiteral("SetupTimeFormatted"));
    setup.OnGetText = timeText("SetupTimeInSeconds");
    setup.OnSetText = timeSeconds("SetupTimeInSeconds");
    TField& unitary = FItems->FieldByName(QStringLiteral("UnitaryTimeFormatted"));
    unitary.OnGetText = timeText("UnitaryTimeInSeconds");
    unitary.OnSetText = timeSeconds("UnitaryTimeInSeconds");
    FItems->FieldByName(QStringLiteral("JobTypeId")).OnChange = [this](TField& AField) {
        TDataSet* items = AField.DataSet();
        if (odsMaster()->IsSettingObject() || FItems->IsSettingObject() || !items->IsEditing())
            return;
        TField& resource = items->FieldByName(QStringLiteral("JobResourceId"));
        if (!resource.IsNull())
            resource.Clear();
    };

    for (const auto signal : {&TDataSet::DataSetChanged, &TDataSet::CurrentChanged})
        connect(FItems, signal, this, &TOperationMaskMainForm::UpdateDeleteState);
    connect(FItems, &TDataSet::RowInserted, this, &TOperationMaskMainForm::UpdateDeleteState);
    connect(FItems, &TDataSet::RowRemoved, this, &TOperationMaskMainForm::UpdateDeleteState);
    connect(FItems, &TDataSet::StateChanged, this, &TOperationMaskMainForm::UpdateDeleteState);
    UpdateDeleteState();
}

void TOperationMaskMainForm::LoadLookupRecords()
{
    TMainDtoMultiRecordBaseForm::LoadLookupRecords();
    // Active rows only, while the mask is being edited (UpdateActionsState keeps it so).
    for (TDataSet* list : {FJobTypes, FJobResources}) {
        list->SetFilter(TDataSet::ActiveRowsFilter());
        list->SetFiltered(IsEditing());
    }
    FillPickLists();
}

void TOperationMaskMainForm::FillPickLists()
{
    TJobTypeUtils::DrawJobTypeList(FJobTypes);
    TJobResourceUtils::DrawJobResourceList(FJobResources);
}

void TOperationMaskMainForm::UpdateActionsState(TDataSetState AState)
{
    TMainDtoMultiRecordBaseForm::UpdateActionsState(AState);
    const bool editing = AState == dsEdit || AState == dsInsert;
    FJobTypes->SetFiltered(editing);
    FJobResources->SetFiltered(editing);
    const bool hasMask = odsMaster()->Active() && (!odsMaster()->IsEmpty() || editing);
    FInsertOperation->setEnabled(hasMask);
    FDeleteOperation->setEnabled(hasMask && FItems->Active() && !FItems->IsEmpty());
}

void TOperationMaskMainForm::InsertOperation()
{
    if (!odsMaster()->Active() || (odsMaster()->IsEmpty() && !IsEditing()))
        return;
    FItems->Append();
    QTableView* view = FGrid->View();
    view->setFocus();
    const QModelIndex cell = FGrid->ShownIndex(FItems->RecNo(), colJobType);
    if (cell.isValid())
        view->setCurrentIndex(cell);
}

void TOperationMaskMainForm::DeleteOperation()
{
    if (!FItems->Active() || FItems->IsEmpty())
        return;
    if (FItems->State() == dsInsert) {
        FItems->Cancel();
        return;
    }
    FItems->Delete();
}

void TOperationMaskMainForm::UpdateDeleteState()
{
    FDeleteOperation->setEnabled(FInsertOperation->isEnabled() && FItems->Active() && !FItems->IsEmpty());
}

QTableView* TOperationMaskMainForm::grdOperations() const { return FGrid->View(); }

TDataSetTableModel* TOperationMaskMainForm::OperationsModel() const { return FGrid->Model(); }

TGridFooter* TOperationMaskMainForm::OperationsFooter() const { return FGrid->Footer(); }

QString TOperationMaskMainForm::SetupTimeSumText() const
{
    return FGrid->SummaryText(QStringLiteral("SetupTimeFormatted"));
}

QString TOperationMaskMainForm::UnitaryTimeSumText() const
{
    return FGrid->SummaryText(QStringLiteral("UnitaryTimeFormatted"));
}
