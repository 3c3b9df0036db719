/*
 * Runs a modal choice among candidate objects and answers the result as JSON. The caller first
 * passes the origin dataset, the lookup and the object list through the chained setters, then
 * calls ExecuteSearch, which loads FRecords, shows the window and reads the object back. The
 * origin dataset lends only field types, sizes and labels; the records come from the object list.
 * Descendants put their controls in FContent and hook in through PrepareSearch and PrepareChoice.
 */
#include "Base.LookupSearchForm.h"

#include "Zo.Components.Functions.h"
#include "Zo.Components.Lookup.Info.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.Consts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TBaseLookupSearchForm::TBaseLookupSearchForm(QWidget* AOwner) : TBaseLayoutForm(AOwner)
{
    // A widget with a parent is otherwise embedded in it; these flags make it a window of its own.
    if (AOwner)
        setWindowFlags(windowFlags() | Qt::Window | Qt::Dialog);
    setWindowTitle(QStringLiteral("Pesquisa de registros"));
    resize(640, 420);
    FRecords = new TObjectDataSet(this);
    FRecords->setObjectName(QStringLiteral("odsRecords"));

    FContent = new QWidget(MainLayoutControl());
    FContent->setObjectName(QStringLiteral("LayoutGroupContent"));
    auto* content = new QVBoxLayout(FContent);
    content->setContentsMargins(8, 8, 8, 0);
    MainLayoutControlGroupRoot()->addWidget(FContent, 1);

    auto* footer = new QWidget(MainLayoutControl());
    footer->setObjectName(QStringLiteral("LayoutGroupFooter"));
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->addStretch();
    FOk = ActionList()->AddAction(
        QStringLiteral("Ok"),
        [this] {
            // PrepareChoice may refuse, and the window then stays open.
            if (PrepareChoice())
                SetModalResult(mrOk);
        },
        QStringLiteral("acOk"));
    FCancel = ActionList()->AddAction(
        QStringLiteral("Cancelar"), [this] { SetModalResult(mrCancel); }, QStringLiteral("acCancel"));
    auto* ok = new QPushButton(footer);
    ok->setObjectName(QStringLiteral("btOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(footer);
    cancel->setObjectName(QStringLiteral("btCancel"));
    TComponentFunctions::BindButtonToAction(ok, FOk);
    TComponentFunctions::BindButtonToAction(cancel, FCancel);
    footerLayout->addWidget(ok);
    footerLayout->addWidget(cancel);
    MainLayoutControlGroupRoot()->addWidget(footer);
}

ILookupSearchForm& TBaseLookupSearchForm::SetOriginDataSet(TDataSet* ADataSet)
{
    FOriginDataSet = ADataSet;
    return *this;
}

ILookupSearchForm& TBaseLookupSearchForm::SetLookupInfo(const TLookupInfoItem* ALookupInfo)
{
    // Kept as a pointer and read later by LoadCandidates, so the lookup must live until then.
    FLookupInfo = ALookupInfo;
    return *this;
}

ILookupSearchForm& TBaseLookupSearchForm::SetObjectList(const TObjectListBase* AObjectList)
{
    FObjectList = AObjectList;
    return *this;
}

void TBaseLookupSearchForm::LoadCandidates()
{
    if (!FOriginDataSet || !FLookupInfo)
        throw Exception(QStringLiteral("Lookup error: the chooser has no dataset or lookup"));
    // A candidate field takes its name from the remote side and its type, size and label from the
    // local one: a mapping of CustomerId to Id defines Id with the type of CustomerId. Mappings
    // without a local field or a remote name are skipped.
    const auto addDefs = [this](const TLookupInfoMappingCollection& AMappings) {
        for (const TLookupInfoMappingItem& mapping : AMappings) {
            const TField* local = FOriginDataSet->FindField(mapping.LocalFieldName.trimmed());
            const QString remote = mapping.RemoteFieldName.trimmed();
            if (!local || remote.isEmpty())
                continue;
            const auto& defs = FRecords->FieldDefs();
            // The first mapping of a remote name wins, whatever its case: a key "Id" and a result
            // "ID" make one field.
            if (std::any_of(defs.begin(), defs.end(),
                            [&](const TFieldDef& ADef) { return ADef.Name.compare(remote, Qt::CaseInsensitive) == 0; }))
                continue;
            TFieldDef def;
            def.Name = remote;
            def.DataType = local->DataType();
            def.Size = local->Size();
            def.DisplayLabel = local->DisplayLabel();
            FRecords->AddFieldDef(def);
        }
    };
    // This order, keys, results, then relationships, is the order in which the fields are defined.
    addDefs(FLookupInfo->KeyFieldNames);
    addDefs(FLookupInfo->ResultFieldNames);
    addDefs(FLookupInfo->RelationshipFieldNames);
    FRecords->SetLookupEnabled(false);
    FRecords->SetObjectClass(FLookupInfo->ObjectClass.trimmed());
    FRecords->CreateDataSet();
    if (!FLookupInfo->KeyFieldNames.isEmpty())
        FRecords->SetIndexFieldNames(FLookupInfo->KeyFieldNames.first().RemoteFieldName.trimmed());
    // Works on the created fields, so it can run only after CreateDataSet.
    const auto label = [this](const TLookupInfoMappingCollection& AMappings, bool AVisible) {
        for (const TLookupInfoMappingItem& mapping : AMappings) {
            const TField* local = FOriginDataSet->FindField(mapping.LocalFieldName.trimmed());
            TField* field = FRecords->FindField(mapping.RemoteFieldName.trimmed());
            if (!local || !field)
                continue;
            field->SetDisplayLabel(local->DisplayLabel());
            field->SetVisible(AVisible);
        }
    };
    label(FLookupInfo->KeyFieldNames, true);
    label(FLookupInfo->ResultFieldNames, true);
    // Comes last, so a field that is both a key and a relationship ends up hidden.
    label(FLookupInfo->RelationshipFieldNames, false);
    {
        // The guard lives to the end of this block and so covers the whole fill and the move to
        // the first record.
        const TDataSetControlsOff controlsOff(FRecords);
        // Without an object list the dataset stays empty and the chooser still opens.
        if (FObjectList)
            for (qsizetype i = 0; i < FObjectList->Count(); ++i)
                FRecords->SetObject(FObjectList->ItemAt(i));
        FRecords->First();
    }
    for (int i = 0; i < FRecords->FieldCount(); ++i)
        FRecords->Fields(i)->SetReadOnly(true);
    // Called last, so overrides find the fields, labels, visibility and records ready.
    PrepareSearch();
}

void TBaseLookupSearchForm::PrepareSearch() { setWindowTitle(QStringLiteral("Pesquisa de registros")); }

bool TBaseLookupSearchForm::RunModal() { return ShowModal() == mrOk; }

std::unique_ptr<TJsonObject> TBaseLookupSearchForm::ExecuteSearch()
{
    LoadCandidates();
    // Any modal result but mrOk answers null, so callers must read null as no choice made.
    if (!RunModal())
        return nullptr;
    return FRecords->GetObject();
}
