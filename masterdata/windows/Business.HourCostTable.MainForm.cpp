/*
 * Edits hour-cost tables, each a name plus a nested list of job types with their cost per hour.
 * The constructor sets up the master and nested datasets, the job type lookup, the grid and the
 * import action. ImportJobTypes runs from that action and after a new table is started; it fetches
 * job types asynchronously and appends those the table lacks. Because the answer may come late, it
 * is applied only if the form still shows the same table.
 */
#include "Business.HourCostTable.MainForm.h"

#include "Base.DataSetGrid.h"
#include "Base.FormVocabulary.h"
#include "Base.GridDelegates.h"
#include "Business.HourCostTable.Utils.h"
#include "Business.JobType.Dto.h"
#include "MasterData.Windows.Helpers.h"
#include "Zo.Async.h"
#include "Zo.Components.Lookup.Controller.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Querying.Impl.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

THourCostTableMainForm::THourCostTableMainForm(QWidget* AOwner) : TMainDtoMultiRecordBaseForm(AOwner)
{
    setWindowTitle(QStringLiteral("Custo hora"));
    resize(700, 520);
    odsMaster()->SetObjectClass(QStringLiteral("THourCostTableDto"));
    odsMaster()->AddFieldDef(QStringLiteral("Name"), ftString, 50);
    odsMaster()->AddFieldDef(QStringLiteral("Items"), ftDataSet);

    // The nested dataset is created from the master's Items field, so that field has to be defined
    // first.
    FItems = NewNestedDataSet(odsMaster(), QStringLiteral("Items"), QStringLiteral("odsItems"),
                              QStringLiteral("THourCostTableItemDto"), QStringLiteral("HourCostTableId"));
    FItems->AddFieldDef(QStringLiteral("HourCostTableId"), ftInteger);
    AddLabelledField(FItems, QStringLiteral("JobTypeId"), ftInteger, 0, QString::fromUtf8("Id do tipo de serviço"));
    AddLabelledField(FItems, QStringLiteral("JobTypeName"), ftString, 50, QString::fromUtf8("Tipo de serviço"));
    AddLabelledField(FItems, QStringLiteral("JobTypeInactive"), ftBoolean, 0,
                     QString::fromUtf8("Tipo de serviço inativo"));
    AddLabelledField(FItems, QStringLiteral("CostPerHour"), ftCurrency, 0, QStringLiteral("Custo por hora"));

    TLookupInfoItem& jobType = TLookupController::Install(*FItems)
                                   .Add(QStringLiteral("TJobTypeDto"), QStringLiteral("TBaseLookupGridSearchForm"))
                                   .AddKey(QStringLiteral("JobTypeId"), QStringLiteral("Id"))
                                   .AddResult(QStringLiteral("JobTypeName"), QStringLiteral("Name"))
                                   .AddResult(QStringLiteral("JobTypeInactive"), QStringLiteral("Inactive"));
    // Limits what the lookup offers to active job types. Rows already in a table may still hold
    // one that is now inactive, and the grid strikes those out.
    jobType.OnBuildRequestParams = [](const std::shared_ptr<IQuerying>& AQuerying) {
        AQuerying->GetCondition()->AddEqualCriteria(QStringLiteral("Inactive"), false);
    };

    auto* content = static_cast<QVBoxLayout*>(LayoutGroupContent()->layout());
    FName = TMasterDataWindows::AddLineEdit(LayoutGroupContent(), content, QStringLiteral("Nome da tabela"),
                                            QStringLiteral("Name"), QStringLiteral("ctName"));
    auto* itemsGroup = new QGroupBox(QString::fromUtf8("Tipos de serviço"), LayoutGroupContent());
    itemsGroup->setObjectName(QStringLiteral("LayoutGroupItems"));
    auto* itemsLayout = new QVBoxLayout(itemsGroup);
    FItemsGrid = new TDataSetGrid(FItems,
                                  {{QStringLiteral("JobTypeId"), {}, false},
                                   {QStringLiteral("JobTypeName"), {}, false},
                                   {QStringLiteral("JobTypeInactive"), {}, true},
                                   {QStringLiteral("CostPerHour"), {}, false}},
                                  itemsGroup);
    FItemsGrid->setObjectName(QStringLiteral("grdItems"));
    // Hidden but kept among the grid's columns, since its value decides which rows are struck out.
    FItemsGrid->SetColumnHidden(QStringLiteral("JobTypeInactive"));
    FItemsGrid->SetStrikeOutField(QStringLiteral("JobTypeInactive"));
    FItemsGrid->SetStretchField(QStringLiteral("JobTypeName"));
    FItemsGrid->SetColumnDelegate(QStringLiteral("CostPerHour"), new TCurrencyDelegate(this));
    itemsLayout->addWidget(FItemsGrid);
    content->addWidget(itemsGroup, 1);

    FImportJobTypes = ActionList()->AddAction(
        QString::fromUtf8("Importar tipos de serviço"), [this] { ImportJobTypes(); },
        QStringLiteral("acImportJobTypes"));
}

void THourCostTableMainForm::FormCreate()
{
    TMainDtoMultiRecordBaseForm::FormCreate();
    SetRequiredTextValidator(FName, QString::fromUtf8("Necessário informar o nome da tabela de custo de horas."));
}

// Compares the state of the form before and after the request, then adds the missing job types to
// the nested dataset. Rows already there are left alone, so it can be run again on a table with
// costs filled in.
void THourCostTableMainForm::ImportJobTypes()
{
    auto list = std::make_shared<std::unique_ptr<TObjectList<TJobTypeDto>>>();
    const std::shared_ptr<IQuerying> query = TMasterDataWindows::ActiveRecordsQuery(false);
    QPointer<TObjectDataSet> items(FItems);
    // The list belongs to the table shown now: a late answer for a table cancelled or left is dropped.
    const QString slug = CurrentTableSlug();
    // The slug alone may not tell a cancelled new table from the one being typed, as both can be
    // empty. If editing was under way at the start, it must still be so when the answer arrives.
    const bool editing = odsMaster()->IsEditing();
    QPointer<THourCostTableMainForm> self(this);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnExecute([list, query] { *list = TMainDtoController::SelectAll<TJobTypeDto>(query); })
        ->SetOnSuccess([list, items, self, slug, editing] {
            // The order matters: self is tested before it is used, and both guarded pointers turn
            // null if their object has been destroyed meanwhile.
            if (!items || !*list || !self || self->CurrentTableSlug() != slug
                || (editing && !self->odsMaster()->IsEditing()))
                return;
            // Lookups and controls come back on whatever happens.
            const TDataSetControlsOff controlsOff(items);
            // Puts back the earlier lookup setting rather than simply switching it on. Being
            // declared after controlsOff, it is destroyed first, so lookups are restored before
            // the controls come back.
            struct TRestore
            {
                TObjectDataSet* D;
                bool Lookups;
                ~TRestore() { D->SetLookupEnabled(Lookups); }
            } restore{items, items->LookupEnabled()};
            // The name and the inactive flag are copied from the job type below, so setting the id
            // need not start a lookup for each row.
            items->SetLookupEnabled(false);
            for (qsizetype i = 0; i < (*list)->Count(); ++i) {
                const TJobTypeDto* jobType = (*list)->Items(i);
                // With type 1 already in the table at 35.00 and a list of 1, 2 and 3, only 2 and 3
                // are appended, at zero cost, and type 1 keeps its 35.00. Rows just appended are
                // found too, so an id repeated in the list is added once.
                if (items->Locate(QStringLiteral("JobTypeId"), jobType->Id(), loNone))
                    continue;
                items->Append();
                items->FieldByName(QStringLiteral("JobTypeId")).SetAsInteger(jobType->Id());
                items->FieldByName(QStringLiteral("JobTypeName")).SetAsString(jobType->FName);
                items->FieldByName(QStringLiteral("JobTypeInactive")).SetAsBoolean(jobType->Inactive());
                items->FieldByName(QStringLiteral("CostPerHour")).SetAsFloat(0.0);
                items->Post();
            }
            items->First();
        })
        ->SetOnTerminate([list](bool) { list->reset(); })
        ->Execute();
}

// Gives an empty string when no table is shown. The editing test matters for the first table of
// all: while it is being typed the dataset can still count as empty, yet there is a record whose
// slug can be read.
QString THourCostTableMainForm::CurrentTableSlug() const
{
    const TObjectDataSet* master = odsMaster();
    if (!master->Active() || (master->IsEmpty() && !master->IsEditing()))
        return {};
    return master->FieldByName(QStringLiteral("Slug")).AsString();
}

void THourCostTableMainForm::DoAfterNew()
{
    TMainDtoMultiRecordBaseForm::DoAfterNew();
    // A new table thus starts with a row per fetched job type, ready for its costs.
    ImportJobTypes();
}

void THourCostTableMainForm::DoAfterSave()
{
    TMainDtoMultiRecordBaseForm::DoAfterSave();
    // Fetches the cached tables again, so that they include what was just saved.
    THourCostTableUtils::UpdateGlobalData();
}
