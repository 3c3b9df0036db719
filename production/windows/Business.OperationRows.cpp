/*
 * Declares the fields, lookups and rules of operation rows on a dataset that the window owns, and
 * keeps the two pick lists beside it. The window calls DeclareFields first and InstallRules once
 * the fields exist; LoadPickLists may then fill the lists. From there the rules work through
 * callbacks on the dataset and its fields: new rows get their defaults, time texts are turned into
 * seconds and back, and a changed job type resets what depended on it. FKind decides throughout
 * which labels, flags and batch-transfer steps apply.
 */
#include "Business.OperationRows.h"

#include "Business.JobResource.Utils.h"
#include "Business.JobType.Utils.h"
#include "Business.ProdOrdItemOperation.Functions.h"
#include "Zo.Components.Lookup.Controller.h"
#include "Zo.Components.ObjectDataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Functions.h"

namespace {

const QString RowsLookupChooser = QStringLiteral("TBaseLookupGridSearchForm");

QString RowsText(const char* AText) { return QString::fromUtf8(AText); }

// The field shows the time text of the seconds in ASecondsField; a typed text becomes those seconds.
void ShowSecondsAsTime(TField& AField, const QString& ASecondsField)
{
    // The text field holds no value of its own: reading computes it from the seconds and writing
    // goes to the seconds, so the two cannot drift apart. The field name is captured by value,
    // since the callbacks outlive this call.
    AField.OnGetText = [ASecondsField](const TField& AText, bool) {
        return SecondsToTimeText(AText.DataSet()->FieldByName(ASecondsField).AsInteger());
    };
    AField.OnSetText = [ASecondsField](TField& AText, const QString& ATyped) {
        AText.DataSet()->FieldByName(ASecondsField).SetAsInteger(TimeTextToSeconds(ATyped));
    };
}

} // namespace

TOperationRows::TOperationRows(TKind AKind, TObjectDataSet* ARows, TObjectDataSet* ARecord, QObject* AParent)
    : QObject(AParent), FKind(AKind), FRows(ARows), FRecord(ARecord)
{
    // HasBatchTransfer reads FKind, which the initializer list has already set. Only the order's
    // list gets UsesBatchTransfer, the column SetBatchTransferOf reads.
    FJobTypes = NewPickList("cdsJobTypes", HasBatchTransfer()
                                               ? QList<const char*>{"Id", "Name", "Inactive", "UsesBatchTransfer"}
                                               : QList<const char*>{"Id", "Name", "Inactive"});
    FJobResources = NewPickList("cdsJobResources", {"Id", "Inactive", "JobTypeId", "Name"});
}

// Creates an empty list owned by this object, taking each field's type from its name: Name is
// text, Id and JobTypeId are integers, and whatever else is named becomes a boolean. A new field
// of another type needs its own branch here.
TDataSet* TOperationRows::NewPickList(const char* AName, const QList<const char*>& AFields)
{
    auto* list = new TDataSet(this);
    list->setObjectName(QLatin1String(AName));
    for (const char* field : AFields) {
        const QLatin1String name(field);
        if (name == QLatin1String("Name"))
            list->AddFieldDef(name, ftString, 100);
        else if (name == QLatin1String("Id") || name == QLatin1String("JobTypeId"))
            list->AddFieldDef(name, ftInteger);
        else
            list->AddFieldDef(name, ftBoolean);
    }
    list->CreateDataSet();
    // The lists are filled for choosing from, not edited, so their changes need no log.
    list->SetLogChanges(false);
    // Only lays the filter down; SetEditing switches it on and off, and for the order's lists it
    // stays off.
    list->SetFilter(TDataSet::ActiveRowsFilter());
    return list;
}

// Both kinds get the same field names, so the rules below can look them up without asking for the
// kind; only the labels, the hidden seconds and the callback's fields differ.
void TOperationRows::DeclareFields(const std::function<void()>& ABeforeCommentary)
{
    const bool mask = FKind == TKind::MaskItems;
    // The mask's seconds are edited as time texts only.
    const auto seconds = [mask](TFieldDef ADef) { return mask ? HiddenFieldDef(std::move(ADef)) : ADef; };
    FRows->AddFieldDef(LabelledFieldDef("Sequence", ftInteger, 0, QStringLiteral("Seq.")));
    FRows->AddFieldDef(LabelledFieldDef("JobTypeId", ftInteger, 0, RowsText("Id do tipo de serviço")));
    FRows->AddFieldDef(LabelledFieldDef("JobTypeName", ftString, 50, RowsText("Tipo de serviço")));
    FRows->AddFieldDef(
        HiddenFieldDef(LabelledFieldDef("JobTypeInactive", ftBoolean, 0, RowsText("Tipo de serviço inativo"))));
    FRows->AddFieldDef(LabelledFieldDef("JobResourceId", ftInteger, 0,
                                        mask ? QStringLiteral("Id do recurso") : RowsText("Id do recurso específico")));
    FRows->AddFieldDef(LabelledFieldDef("JobResourceName", ftString, 50,
                                        mask ? QStringLiteral("Recurso de trabalho") : RowsText("Recurso específico")));
    FRows->AddFieldDef(HiddenFieldDef(
        LabelledFieldDef("JobResourceInactive", ftBoolean, 0,
                         mask ? QStringLiteral("Recurso inativo") : RowsText("Recurso específico inativo"))));
    FRows->AddFieldDef(
        seconds(LabelledFieldDef("SetupTimeInSeconds", ftInteger, 0, QStringLiteral("Tempo de setup (secs.)"))));
    FRows->AddFieldDef(LabelledFieldDef("SetupTimeFormatted", ftString, 20, QStringLiteral("Tempo de setup")));
    FRows->AddFieldDef(
        seconds(LabelledFieldDef("UnitaryTimeInSeconds", ftInteger, 0, RowsText("Tempo unitário (secs.)"))));
    FRows->AddFieldDef(LabelledFieldDef("UnitaryTimeFormatted", ftString, 20, RowsText("Tempo unitário")));
    // Calling an empty std::function would throw, and the mask passes none. BatchTransfer is not
    // among the fields declared here, yet the order's rules write to it, so it has to be declared
    // by the window.
    if (ABeforeCommentary)
        ABeforeCommentary();
    FRows->AddFieldDef(LabelledFieldDef("Commentary", ftString, 500, RowsText("Observações")));
    // Last, because the lookups refer to the fields above by name.
    DeclareLookups();
}

// Ties each id in a row to its record: JobTypeId is matched with Id of the job type, and that
// record's Name is brought into JobTypeName. The resource works the same way.
void TOperationRows::DeclareLookups()
{
    const bool flags = FKind == TKind::MaskItems;
    TLookupInfoCollection& lookups = TLookupController::Install(*FRows);
    TLookupInfoItem& jobType = lookups.Add(QStringLiteral("TJobTypeDto"), RowsLookupChooser)
                                   .AddKey(QStringLiteral("JobTypeId"), QStringLiteral("Id"))
                                   .AddResult(QStringLiteral("JobTypeName"), QStringLiteral("Name"));
    // The flags end up in the two fields that IsInactive reads.
    if (flags)
        jobType.AddResult(QStringLiteral("JobTypeInactive"), QStringLiteral("Inactive"));
    TLookupInfoItem& resource = lookups.Add(QStringLiteral("TJobResourceDto"), RowsLookupChooser)
                                    .AddKey(QStringLiteral("JobResourceId"), QStringLiteral("Id"))
                                    .AddResult(QStringLiteral("JobResourceName"), QStringLiteral("Name"));
    if (flags)
        resource.AddResult(QStringLiteral("JobResourceInactive"), QStringLiteral("Inactive"));
}

void TOperationRows::InstallRules()
{
    // Keeps the rows in routing order, whatever order they were entered in.
    FRows->SetIndexFieldNames(QStringLiteral("Sequence"));
    // The pick-list columns show names; the time texts are numbers.
    for (const char* field : {"JobTypeId", "JobResourceId"})
        FRows->FieldByName(QLatin1String(field)).SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (const char* field : {"SetupTimeFormatted", "UnitaryTimeFormatted"})
        FRows->FieldByName(QLatin1String(field)).SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FRows->OnDefineNewValues = [this](TObjectDataSet& ARows) {
        // Rows being loaded bring their own values; defaults here would overwrite or renumber
        // them.
        if (IsLoading())
            return;
        if (HasBatchTransfer())
            ARows.FieldByName(QStringLiteral("BatchTransfer")).SetAsBoolean(false);
        // Computed from the rows already present: with 10, 20 and 25 the new row gets 30.
        ARows.FieldByName(QStringLiteral("Sequence"))
            .SetAsInteger(TProdOrdItemOperationFunctions::GenerateSequence(ARows));
    };
    InstallTimeTexts();
    FRows->FieldByName(QStringLiteral("JobTypeId")).OnChange = [this](TField& AField) { JobTypeChanged(AField); };
}

void TOperationRows::InstallTimeTexts()
{
    ShowSecondsAsTime(FRows->FieldByName(QStringLiteral("SetupTimeFormatted")), QStringLiteral("SetupTimeInSeconds"));
    ShowSecondsAsTime(FRows->FieldByName(QStringLiteral("UnitaryTimeFormatted")),
                      QStringLiteral("UnitaryTimeInSeconds"));
}

// Either load is enough. The record may be missing or already destroyed, hence its null check; the
// rows must exist.
bool TOperationRows::IsLoading() const { return (FRecord && FRecord->IsSettingObject()) || FRows->IsSettingObject(); }

void TOperationRows::JobTypeChanged(TField& AField)
{
    // Without this guard, loading a saved row would set its job type and thereby wipe the resource
    // stored with it.
    if (IsLoading() || !FRows->IsEditing())
        return;
    TField& resource = FRows->FieldByName(QStringLiteral("JobResourceId"));
    // A resource belongs to the job type it was chosen for, so it is dropped; one that is already
    // empty is left alone to spare a needless change.
    if (!resource.IsNull())
        resource.Clear();
    if (HasBatchTransfer())
        SetBatchTransferOf(AField);
}

void TOperationRows::SetBatchTransferOf(TField& AJobType)
{
    // Stays false for an empty job type as well as for one the list does not hold. The search uses
    // a cursor of its own, so it does not depend on the list's current row.
    bool batchTransfer = false;
    auto cursor = FJobTypes->CreateCursor();
    if (!AJobType.IsNull() && cursor->Locate(QStringLiteral("Id"), AJobType.AsInteger()))
        batchTransfer = cursor->Row().AsBoolean(QStringLiteral("UsesBatchTransfer"));
    FRows->FieldByName(QStringLiteral("BatchTransfer")).SetAsBoolean(batchTransfer);
}

void TOperationRows::LoadPickLists()
{
    TJobTypeUtils::DrawJobTypeList(FJobTypes);
    TJobResourceUtils::DrawJobResourceList(FJobResources);
}

void TOperationRows::SetEditing(bool AEditing)
{
    if (FKind != TKind::MaskItems)
        return;
    // Both lists switch together, so the two drop-downs of a row follow the same rule.
    FJobTypes->SetFiltered(AEditing);
    FJobResources->SetFiltered(AEditing);
}

bool TOperationRows::IsInactive(const TRowView& ARow)
{
    return ARow.AsBoolean(QStringLiteral("JobTypeInactive")) || ARow.AsBoolean(QStringLiteral("JobResourceInactive"));
}

QString TOperationRows::TimeSumText(const QVariant& ASeconds)
{
    // A sum that is no 32-bit integer falls back to 0: 3000000000 lies above 2147483647 and shows
    // as the time text of 0 seconds.
    return SecondsToTimeText(VariantToIntDef(ASeconds, 0));
}
