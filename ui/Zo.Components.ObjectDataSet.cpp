/*
 * Moves records between objects and dataset rows, and reacts to row and field events. SetObject
 * prepares the dataset and LoadRow fills the row, calling SetObject again on each matching nested
 * dataset; GetObject walks the same tree the other way. FSettingObject ties the two halves
 * together: while it is set, the event methods give no default values, run no lookups and report
 * no modification. Each dataset has its own flag, which the recursion sets level by level.
 */
#include "Zo.Components.ObjectDataSet.h"

#include "Zo.DataSet.Utils.h"
#include "Zo.Functions.h"
#include "Zo.Helpers.h"
#include "Zo.Model.h"
#include "Zo.RttiUtils.h"

namespace {

// Whether a record is of the named class (trimmed, without regard to case); the class's own spelling is
// compared without making a text of it.
bool RecordIsOfClass(const TJsonObject& AObject, const QString& AClassName)
{
    const char* name = AObject.metaObject()->className();
    return QLatin1StringView(name) == AClassName || SameTextTrim(QString::fromLatin1(name), AClassName);
}

} // namespace

TObjectDataSet::TObjectDataSet(QObject* AOwner) : TDataSet(AOwner), FIncrementController(this) {}

TObjectDataSet::~TObjectDataSet() = default;

void TObjectDataSet::SetObject(const TJsonObject* AObject, bool AIsCloning)
{
    DisableControls();
    const bool logChanges = LogChanges();
    // Rows loaded from a record must not look like user changes, so they are not logged; cloned
    // rows are logged and so count as inserted.
    if (!AIsCloning)
        SetLogChanges(false);
    // The earlier value is restored, not false, so that a SetObject called from a hook during a
    // load does not end the outer load's state.
    const bool wasSetting = FSettingObject;
    FSettingObject = true;
    // Whatever happens below, the dataset leaves the loading state. After a load that went well an error of
    // the refresh or of the after-load step travels to the caller; while a loading error travels, the
    // refresh's error goes to the controls' error handler and the loading error is the one that travels.
    struct TFinally
    {
        TObjectDataSet* D;
        bool LogChanges;
        bool WasSetting;
        // A higher count in the destructor means that this block is being left by an exception.
        // Comparing with zero would be wrong when SetObject itself runs while another exception
        // unwinds.
        int Uncaught = std::uncaught_exceptions();
        ~TFinally() noexcept(false)
        {
            D->FSettingObject = WasSetting;
            D->FIncrementController.RefreshCurrent();
            D->SetLogChanges(LogChanges);
            if (std::uncaught_exceptions() == Uncaught) {
                D->EnableControls();
                D->DoAfterSetObject();
                return;
            }
            // An exception that leaves a destructor during unwinding ends the program, so both
            // steps are caught separately and the second runs even if the first fails.
            try {
                D->EnableControls();
            } catch (...) {
                TDataSetControlsOff::RouteError(std::current_exception());
            }
            try {
                D->DoAfterSetObject();
            } catch (...) {
                // The loading error is the one that travels.
            }
        }
    } finally{this, logChanges, wasSetting};

    if (!AObject || !RecordIsOfClass(*AObject, FObjectClass))
        return;

    // LoadRow sets this once the row exists, so the handler below can find the row again even
    // after it was posted.
    TBookmark added = 0;
    try {
        LoadRow(AObject, AIsCloning, added);
    } catch (...) {
        // A record is loaded whole or not at all: a half-loaded one could go back to the server with
        // lists missing.
        try {
            // A row still being inserted is cancelled. One already posted, as when a nested list
            // fails, has to be deleted through its bookmark, with logging off so that the removal
            // leaves no entry.
            if (State() == dsInsert) {
                Cancel();
            } else if (added != 0 && BookmarkValid(added)) {
                const bool log = LogChanges();
                SetLogChanges(false);
                GotoBookmark(added);
                Delete();
                SetLogChanges(log);
            }
        } catch (...) {
            // The loading error is the one that travels.
        }
        throw;
    }
}

void TObjectDataSet::LoadRow(const TJsonObject* AObject, bool AIsCloning, TBookmark& AAdded)
{
    QStringList ignored;
    if (AIsCloning)
        ignored << FNonClonableFields << QStringLiteral("Id") << QStringLiteral("Slug");
    AppendFromObject(*this, *AObject, ignored, false);
    AAdded = GetBookmark();
    // DoAfterInsert gives no Slug during a load, so a clone gets its own here.
    if (AIsCloning)
        if (TField* slug = FindField(QStringLiteral("Slug")); slug && !slug->ReadOnly())
            slug->SetAsString(NewGuidText(true)); // every cloned row its own entry in the change set
    if (OnSetObject)
        OnSetObject(*this);
    // Cloning a record with three nested rows posts those three and leaves only the top row open
    // for editing.
    const bool topLevelClone = AIsCloning && !Master();
    if (!topLevelClone)
        Post();

    for (TDataSet* nestedDataSet : NestedDataSets()) {
        auto* nested = qobject_cast<TObjectDataSet*>(nestedDataSet);
        if (!nested)
            continue;
        // A nested dataset is paired with a list by its record class; without such a list it is
        // skipped.
        TObjectListBase* list = TRttiUtils::GetObjectListPropertyFromObject(AObject, nested->ObjectClass());
        if (!list)
            continue;
        const TDataSetControlsOff nestedControlsOff(nested);
        const bool nestedLog = nested->LogChanges();
        // Each nested SetObject restores the logging it found, so it is switched off here for the
        // whole list, including the steps between rows.
        if (!AIsCloning)
            nested->SetLogChanges(false);
        struct TNestedFinally
        {
            TObjectDataSet* N;
            bool Log;
            ~TNestedFinally() { N->SetLogChanges(Log); }
        } nestedFinally{nested, nestedLog};
        const qsizetype count = list->Count();
        for (qsizetype i = 0; i < count; ++i) {
            nested->SetObject(list->ItemAt(i), AIsCloning);
            // Progress counts within one list: three items report (3, 1), (3, 2) and (3, 3), and
            // the next list starts again at 1.
            if (OnSetObjectProgess)
                OnSetObjectProgess(static_cast<int>(count), static_cast<int>(i + 1));
        }
        nested->First();
    }
}

void TObjectDataSet::SetObjects(const TObjectListBase& AObjects)
{
    const TDataSetControlsOff controlsOff(this);
    for (qsizetype i = 0; i < AObjects.Count(); ++i)
        SetObject(AObjects.ItemAt(i), false);
}

std::unique_ptr<TJsonObject> TObjectDataSet::GetObject()
{
    if (!DataSetHasRecords(this) || TrimText(FObjectClass).isEmpty())
        return nullptr;
    const TClassRegistry::TEntry* entry = TClassRegistry::Find(FObjectClass);
    if (!entry)
        return nullptr;
    std::unique_ptr<TJsonObject> result = entry->Factory();
    const TDataSetControlsOff controlsOff(this);
    FillObjectFromDataSet(*this, *result);
    for (TDataSet* nestedDataSet : NestedDataSets()) {
        auto* nested = qobject_cast<TObjectDataSet*>(nestedDataSet);
        if (!nested)
            continue;
        // The new object must already hold its list, because the rows are appended to it; a null
        // list leaves the nested rows out.
        TObjectListBase* list = TRttiUtils::GetObjectListPropertyFromObject(result.get(), nested->ObjectClass());
        if (!list)
            continue;
        const TDataSetControlsOff nestedControlsOff(nested);
        // The walk moves the nested cursor, so the guard returns it to the first row. Declared
        // after nestedControlsOff, it is destroyed first, while the controls are still off.
        struct TNestedGuard
        {
            TObjectDataSet* N;
            ~TNestedGuard()
            {
                try {
                    N->First();
                } catch (...) {
                    // Leave the nested rows where they are; the error of the walk travels.
                }
            }
        } nestedGuard{nested};
        // GetObject works on the current row, so the cursor is moved row by row; each call also
        // collects the deeper levels.
        for (nested->First(); !nested->Eof(); nested->Next())
            if (std::unique_ptr<TJsonObject> item = nested->GetObject())
                list->AppendItem(std::move(item));
    }
    return result;
}

void TObjectDataSet::EmptyDataSet()
{
    TDataSet::EmptyDataSet();
    FIncrementController.Reset();
}

void TObjectDataSet::NestedMergeChangeLog() { MergeChangeLogDeep(*this); }

void TObjectDataSet::ClearHooks()
{
    TDataSet::ClearHooks();
    OnSetObject = nullptr;
    OnSetObjectProgess = nullptr;
    OnFieldValueChange = nullptr;
    OnDefineNewValues = nullptr;
    OnModifyRecord = nullptr;
    OnAfterSetObject = nullptr;
}

void TObjectDataSet::DoModifyRecord()
{
    if (OnModifyRecord)
        OnModifyRecord(*this);
}

void TObjectDataSet::DoDefineNewValues()
{
    if (OnDefineNewValues)
        OnDefineNewValues(*this);
}

void TObjectDataSet::DoFieldValueChange(TField* AField)
{
    if (AField && !FSettingObject && OnFieldValueChange)
        OnFieldValueChange(*AField);
}

void TObjectDataSet::DoAfterSetObject()
{
    if (OnAfterSetObject)
        OnAfterSetObject(*this);
}

void TObjectDataSet::DoAfterInsert()
{
    TDataSet::DoAfterInsert();
    // During a load the values come from the record, and defaults set here would compete with
    // them.
    if (FSettingObject)
        return;
    if (TField* slug = FindField(QStringLiteral("Slug")))
        slug->SetAsString(NewGuidText(true));
    // With numbering switched off every new row starts with Id 1.
    if (TField* id = FindField(QStringLiteral("Id")))
        id->SetAsInteger(FIncrementEnabled ? FIncrementController.Generate() : 1);
    // The master's Id is copied once, at insertion: under a master with Id 12 the new row gets 12.
    // A blank FMasterField means no link, but a name that matches no field raises an error.
    if (TDataSet* master = Master(); master && !TrimText(FMasterField).isEmpty()) {
        TField* masterField = FindField(FMasterField);
        if (!masterField)
            throw Exception(QStringLiteral("Master field \"%1\" not exists on \"%2\".").arg(FMasterField, Name()));
        TField* masterId = master->FindField(QStringLiteral("Id"));
        if (!masterId)
            throw Exception(
                QStringLiteral("Field \"%1\" not exists on \"%2\".").arg(QStringLiteral("Id"), master->Name()));
        masterField->SetAsInteger(masterId->AsInteger());
    }
    // This comes last so that handlers see the Slug, Id and master link and can replace them.
    DoDefineNewValues();
}

void TObjectDataSet::DoAfterPost()
{
    TDataSet::DoAfterPost();
    if (!FSettingObject)
        DoModifyRecord();
}

void TObjectDataSet::DoBeforeDelete()
{
    TDataSet::DoBeforeDelete();
    for (TDataSet* nested : NestedDataSets()) {
        if (!nested->Active())
            continue;
        const TDataSetControlsOff controlsOff(nested);
        while (!nested->Eof())
            nested->Delete();
    }
    // Removing detail rows is a change of the record they belong to.
    TDataSet* outermost = OutermostMaster();
    // For a nested row at any depth it is the outermost dataset that goes into edit, unless it is
    // already editing or has no row.
    if (outermost != this && !outermost->IsEditing() && !outermost->IsEmpty())
        outermost->Edit();
}

void TObjectDataSet::DoAfterDelete()
{
    TDataSet::DoAfterDelete();
    if (!FSettingObject)
        DoModifyRecord();
}

void TObjectDataSet::DoFieldChange(TField* AField)
{
    TDataSet::DoFieldChange(AField);
    if (FSettingObject || !AField)
        return;
    // The lookup finishes before the event is raised, so handlers see the fields it filled.
    // Switching lookups off does not silence the event.
    if (FLookupEnabled && FLookups)
        FLookups->Execute(*AField);
    DoFieldValueChange(AField);
}

void TObjectDataSet::DoStateChange()
{
    TDataSet::DoStateChange();
    // Return to browse ends the edit, by post or cancel, and accepted values hold for one edit
    // only. A load also passes through browse and must not clear them.
    if (State() == dsBrowse && !FSettingObject && FLookups)
        FLookups->ResetHistory();
}

// Rows being loaded into a nested dataset are not user changes, so they must not put the master
// into edit.
bool TObjectDataSet::AutoEditsMaster() const { return TDataSet::AutoEditsMaster() && !FSettingObject; }
