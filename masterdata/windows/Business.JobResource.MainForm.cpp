/*
 * Edits one job resource together with its links to job types and shifts. The constructor declares
 * the master dataset, the nested link datasets with their lookups and the two pick lists, then
 * builds the widgets over them, so DeclareDataSets has to come first. FormCreate later adds the
 * picture frame and the name check, and LoadLookupRecords fills the pick lists. A name picked in a
 * link grid goes through the lookup controller, which completes the row; the pick list just
 * supplies the choices.
 */
#include "Business.JobResource.MainForm.h"

#include "Base.DataSetGrid.h"
#include "Base.FormVocabulary.h"
#include "Base.GridDelegates.h"
#include "Base.LoadImageFrame.h"
#include "Business.JobResource.Dto.h"
#include "Business.JobResource.ReportModule.h"
#include "Business.JobType.Utils.h"
#include "Business.Shift.Utils.h"
#include "MasterData.Windows.Helpers.h"
#include "Zo.Components.Lookup.Controller.h"
#include "Zo.DataSet.Utils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A pick list of a drop-down: every record (inactive ones included), ordered by its text.
TDataSet* NewJobResourcePickList(QObject* AOwner, const QString& AObjectName, const QString& ATextField)
{
    // The list is created with AOwner as its owner, so the form that passes itself in needs no
    // explicit delete.
    auto* list = new TDataSet(AOwner);
    list->setObjectName(AObjectName);
    list->AddFieldDef(QStringLiteral("Id"), ftInteger);
    list->AddFieldDef(ATextField, ftString, 100);
    // The drop-downs filter on active rows, so the list has to carry this flag even though it is
    // not the text shown.
    list->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    list->CreateDataSet();
    // The index keeps the rows ordered by their text whatever order they are appended in, so the
    // loading code need not sort.
    list->SetIndexFieldNames(ATextField);
    return list;
}

// A grid of linked records: named through its drop-down, the id and inactive flag hidden, in the order of
// the ids, inactive links struck out.
void SetUpLinkGrid(TDataSetGrid* AGrid, TDropDownListDelegate* ADropDown, const QString& AIdField,
                   const QString& ANameField, const QString& AInactiveField)
{
    AGrid->SetCompactFindPanel(true);
    AGrid->SetColumnDelegate(ANameField, ADropDown);
    // Hiding the two columns leaves their fields in the dataset, where the sort and the strike-out
    // below still use them.
    AGrid->SetColumnHidden(AIdField);
    AGrid->SetColumnHidden(AInactiveField);
    AGrid->SortByField(AIdField);
    AGrid->SetStrikeOutField(AInactiveField);
    AGrid->SetStretchField(ANameField);
}

} // namespace

TJobResourceMainForm::TJobResourceMainForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner)
{
    setWindowTitle(QStringLiteral("Recursos de trabalho"));
    resize(860, 660);
    DeclareDataSets();
    // The cast is unchecked: the builders below depend on the base form's content group having a
    // QVBoxLayout. Their call order is also the order from top to bottom on screen.
    auto* content = static_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    BuildNameAndPicture(content);
    BuildLinkGrids(content);
    BuildTimesheetGroup(content);
    FPrintList = AddPrintListAction(TJobResourceReportModule::StaticClassName(),
                                    TMasterDataWindows::ActiveRecordsList<TJobResourceDto>(true));
}

void TJobResourceMainForm::DeclareDataSets()
{
    odsMaster()->SetObjectClass(QStringLiteral("TJobResourceDto"));
    odsMaster()->AddFieldDef(QStringLiteral("Code"), ftString, 150);
    odsMaster()->AddFieldDef(QStringLiteral("Name"), ftString, 50);
    odsMaster()->AddFieldDef(QStringLiteral("Picture"), ftBlob);
    // These two dataset fields hold the link rows. The nested datasets created below refer to them
    // by name, so they are declared first and the names have to stay equal.
    odsMaster()->AddFieldDef(QStringLiteral("JobTypes"), ftDataSet);
    odsMaster()->AddFieldDef(QStringLiteral("Shifts"), ftDataSet);
    odsMaster()->AddFieldDef(QStringLiteral("DisplayOperationsQueue"), ftBoolean);

    FJobTypes = NewNestedDataSet(odsMaster(), QStringLiteral("JobTypes"), QStringLiteral("odsJobTypes"),
                                 QStringLiteral("TJobResourceTypeDto"), QStringLiteral("JobResourceId"));
    AddLabelledField(FJobTypes, QStringLiteral("JobResourceId"), ftInteger, 0, QStringLiteral("Id do recurso"));
    AddLabelledField(FJobTypes, QStringLiteral("JobTypeId"), ftInteger, 0, QString::fromUtf8("Id do tipo de serviço"));
    AddLabelledField(FJobTypes, QStringLiteral("JobTypeName"), ftString, 50, QString::fromUtf8("Tipo de serviço"));
    AddLabelledField(FJobTypes, QStringLiteral("JobTypeInactive"), ftBoolean, 0,
                     QString::fromUtf8("Tipo de serviço inativo"));
    AddLabelledField(FJobTypes, QStringLiteral("MainType"), ftBoolean, 0, QStringLiteral("Tipo principal"));

    FShifts = NewNestedDataSet(odsMaster(), QStringLiteral("Shifts"), QStringLiteral("odsShifts"),
                               QStringLiteral("TJobResourceShiftDto"), QStringLiteral("JobResourceId"));
    AddLabelledField(FShifts, QStringLiteral("JobResourceId"), ftInteger, 0, QStringLiteral("Id do recurso"));
    AddLabelledField(FShifts, QStringLiteral("ShiftId"), ftInteger, 0, QStringLiteral("Id do turno"));
    AddLabelledField(FShifts, QStringLiteral("ShiftTitle"), ftString, 50, QStringLiteral("Turno de trabalho"));
    AddLabelledField(FShifts, QStringLiteral("ShiftInactive"), ftBoolean, 0, QStringLiteral("Turno inativo"));

    // The job type's id is the key and the other two fields are results. For example, picking an
    // active job type "Corte" with id 7 leaves the row with JobTypeId 7, JobTypeName "Corte" and
    // JobTypeInactive false.
    TLookupController::Install(*FJobTypes)
        .Add(QStringLiteral("TJobTypeDto"), QStringLiteral("TBaseLookupGridSearchForm"))
        .AddKey(QStringLiteral("JobTypeId"), QStringLiteral("Id"))
        .AddResult(QStringLiteral("JobTypeName"), QStringLiteral("Name"))
        .AddResult(QStringLiteral("JobTypeInactive"), QStringLiteral("Inactive"));
    // The same scheme for shifts, except that a shift's text is its Title, not a Name, so the
    // result mapping differs.
    TLookupController::Install(*FShifts)
        .Add(QStringLiteral("TShiftDto"), QStringLiteral("TBaseLookupGridSearchForm"))
        .AddKey(QStringLiteral("ShiftId"), QStringLiteral("Id"))
        .AddResult(QStringLiteral("ShiftTitle"), QStringLiteral("Title"))
        .AddResult(QStringLiteral("ShiftInactive"), QStringLiteral("Inactive"));

    // The text field named here has to be the one given to the matching drop-down in
    // BuildLinkGrids: Name for job types, Title for shifts.
    FJobTypeList = NewJobResourcePickList(this, QStringLiteral("cdsJobTypeList"), QStringLiteral("Name"));
    FShiftList = NewJobResourcePickList(this, QStringLiteral("cdsShiftList"), QStringLiteral("Title"));
}

// Name and picture side by side.
void TJobResourceMainForm::BuildNameAndPicture(QVBoxLayout* AContent)
{
    auto* top = new QHBoxLayout();
    auto* nameColumn = new QVBoxLayout();
    FName = TMasterDataWindows::AddLineEdit(LayoutGroupContent(), nameColumn, QStringLiteral("Nome do recurso"),
                                            QStringLiteral("Name"), QStringLiteral("ctName"));
    // The stretch takes the spare height below the editor, which keeps the name at the top beside
    // the taller picture box.
    nameColumn->addStretch();
    // With stretch 1 the name column takes the width left over by the picture group, whose size is
    // fixed at 170 by 170.
    top->addLayout(nameColumn, 1);
    FPictureGroup = new QGroupBox(QStringLiteral("Foto do recurso"), LayoutGroupContent());
    FPictureGroup->setObjectName(QStringLiteral("LayoutGroupPicture"));
    FPictureGroup->setFixedSize(170, 170);
    // Constructing the layout with the group as parent installs it there, so the pointer need not
    // be kept. It is ready for the picture frame that FormCreate adds.
    new QVBoxLayout(FPictureGroup);
    top->addWidget(FPictureGroup);
    AContent->addLayout(top);
}

// The job types and the shifts, side by side.
void TJobResourceMainForm::BuildLinkGrids(QVBoxLayout* AContent)
{
    auto* links = new QWidget(LayoutGroupContent());
    links->setObjectName(QStringLiteral("LayoutGroupLinks"));
    auto* linksLayout = new QHBoxLayout(links);
    linksLayout->setContentsMargins(0, 0, 0, 0);
    auto* jobTypesGroup = new QGroupBox(QString::fromUtf8("Tipos de serviço executados"), links);
    auto* jobTypesLayout = new QVBoxLayout(jobTypesGroup);
    // JobResourceId exists in the dataset but gets no column, because the rows belong to the
    // resource being edited.
    FJobTypesGrid = new TDataSetGrid(FJobTypes,
                                     {{QStringLiteral("JobTypeId"), {}, false},
                                      {QStringLiteral("JobTypeName"), {}, false},
                                      {QStringLiteral("JobTypeInactive"), {}, true},
                                      {QStringLiteral("MainType"), {}, false}},
                                     jobTypesGroup);
    FJobTypesGrid->setObjectName(QStringLiteral("grdJobTypes"));
    jobTypesLayout->addWidget(FJobTypesGrid);
    auto* shiftsGroup = new QGroupBox(QStringLiteral("Turnos de trabalho"), links);
    auto* shiftsLayout = new QVBoxLayout(shiftsGroup);
    FShiftsGrid = new TDataSetGrid(FShifts,
                                   {{QStringLiteral("ShiftId"), {}, false},
                                    {QStringLiteral("ShiftTitle"), {}, false},
                                    {QStringLiteral("ShiftInactive"), {}, true}},
                                   shiftsGroup);
    FShiftsGrid->setObjectName(QStringLiteral("grdShifts"));
    shiftsLayout->addWidget(FShiftsGrid);
    // The factors share the width 3 to 2, so about 500 free pixels give the job types 300 and the
    // shifts 200, as long as the minimum sizes allow it.
    linksLayout->addWidget(jobTypesGroup, 3);
    linksLayout->addWidget(shiftsGroup, 2);
    links->setMinimumHeight(200);
    // Stretch 1 gives the extra height of a resized window to the grids; the name row and the
    // timesheet group are added without a stretch factor.
    AContent->addWidget(links, 1);

    FJobTypeDropDown = new TDropDownListDelegate(FJobTypeList, QStringLiteral("Name"), this);
    // The filter belongs to the drop-down, not to FJobTypeList, so the list keeps its inactive
    // rows for naming links that already exist.
    FJobTypeDropDown->SetListFilter(TDataSet::ActiveRowsFilter());
    FShiftDropDown = new TDropDownListDelegate(FShiftList, QStringLiteral("Title"), this);
    FShiftDropDown->SetListFilter(TDataSet::ActiveRowsFilter());
    // Runs last because it needs both the grid and its drop-down. The name column passed here is
    // the one that receives the drop-down and also stretches.
    SetUpLinkGrid(FJobTypesGrid, FJobTypeDropDown, QStringLiteral("JobTypeId"), QStringLiteral("JobTypeName"),
                  QStringLiteral("JobTypeInactive"));
    SetUpLinkGrid(FShiftsGrid, FShiftDropDown, QStringLiteral("ShiftId"), QStringLiteral("ShiftTitle"),
                  QStringLiteral("ShiftInactive"));
}

void TJobResourceMainForm::BuildTimesheetGroup(QVBoxLayout* AContent)
{
    auto* timesheets = new QGroupBox(QStringLiteral("Apontamento de horas"), LayoutGroupContent());
    timesheets->setObjectName(QStringLiteral("LayoutGroupTimesheet"));
    auto* timesheetsLayout = new QVBoxLayout(timesheets);
    // The editor is bound to the master's Code field, so the reading code is saved with the
    // resource itself.
    FCode = TMasterDataWindows::AddLineEdit(timesheets, timesheetsLayout,
                                            QStringLiteral("Código de leitura para apontamentos"),
                                            QStringLiteral("Code"), QStringLiteral("ctCode"));
    FDisplayOperationsQueue = TMasterDataWindows::AddCheckBox(
        timesheets, timesheetsLayout, QString::fromUtf8("Exibir fila de operações durante o apontamento"),
        QStringLiteral("DisplayOperationsQueue"), QStringLiteral("ctDisplayOperationsQueue"),
        QString::fromUtf8("Quando essa opção estiver marcada, será exibida a listagem de operações disponíveis na "
                          "fila deste recurso durante o apontamento."));
    AContent->addWidget(timesheets);
}

void TJobResourceMainForm::FormCreate()
{
    TMainDtoMultiRecordBaseForm::FormCreate();
    // The frame goes into the group made by the constructor and is bound to the master's Picture
    // field. Until this point PictureFrame() returns null, so callers have to wait for FormCreate.
    FPictureFrame = TBaseFrame::Create<TBaseLoadImageFrame>(FPictureGroup, odsMaster(), QStringLiteral("Picture"));
    FPictureFrame->setObjectName(QStringLiteral("PictureFrame"));
    FCanDoPrint = true;
    // Only the name is required; the reading code is free.
    SetRequiredTextValidator(FName, QStringLiteral("O nome do recurso precisa ser preenchido!"));
}

void TJobResourceMainForm::LoadLookupRecords()
{
    // The base form's own lookups are kept by calling it first. The two lists then fill
    // independently of each other, so their order does not matter.
    TMainDtoMultiRecordBaseForm::LoadLookupRecords();
    TShiftUtils::DrawShiftList(FShiftList);
    TJobTypeUtils::DrawJobTypeList(FJobTypeList);
}
