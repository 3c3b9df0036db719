/*
 * Fills or clears the fields tied to a looked-up record when one of them is edited. Execute finds
 * the declaration of the changed field, then clears its fields for a blank value or requests a
 * record by key or by text; several matches go to a chooser. SetLookupValues copies the record
 * into the dataset, clears lookups that depend on a changed key, and runs nested controllers for
 * lookups whose keys it has just set. Controllers of one chain share the declarations and a
 * history of accepted values, which saves repeated requests and supplies the value to restore on
 * cancel.
 */
#include "Zo.Components.Lookup.Controller.h"

#include "Base.FormRegistry.h"
#include "Zo.Async.h"
#include "Zo.Components.Lookup.Request.h"
#include "Zo.Components.Lookup.SearchForm.Intf.h"
#include "Zo.Functions.h"
#include "Zo.Model.h"
#include "Zo.RttiUtils.h"

namespace {
// Blanks alone count as blank, so typing spaces clears a lookup just as emptying the field does.
bool IsBlank(const TField& AField) { return AField.IsNull() || AField.AsString().trimmed().isEmpty(); }

// Holds a flag up for its own lifetime, also when an exception leaves the scope. The destructor
// writes false rather than the former value, so two marks on one flag must not be nested.
struct TMark
{
    bool& Flag;
    explicit TMark(bool& AFlag) : Flag(AFlag) { Flag = true; }
    ~TMark() { Flag = false; }
    TMark(const TMark&) = delete;
    TMark& operator=(const TMark&) = delete;
};

bool Intersects(const TLookupInfoMappingCollection& AMappings, const QStringList& AFieldNames)
{
    for (const QString& name : AFieldNames)
        if (AMappings.HasLocalFieldName(name))
            return true;
    return false;
}

// The controller a dataset holds, which owns the dataset's lookup declarations.
class TInstalledLookups : public TLookupController
{
public:
    TInstalledLookups(TObjectDataSet* ADataSet, std::shared_ptr<TLookupInfoCollection> ALookups)
        : TLookupController(ADataSet, std::move(ALookups))
    {}
};
} // namespace

// A nested controller is given the history of the one that created it, so a value accepted by
// either is known to both; without one the controller uses its own.
TLookupController::TLookupController(TObjectDataSet* ADataSet, std::shared_ptr<TLookupInfoCollection> ALookupFields,
                                     bool AExecutingRelatedLookups, int ADepth, TLookupValuesHistory* AHistory)
    : FDataSet(ADataSet),
      FLookupFields(std::move(ALookupFields)),
      FExecutingRelatedLookups(AExecutingRelatedLookups),
      FDepth(ADepth),
      FHistory(AHistory ? AHistory : &FValuesHistory)
{}

// A second call for the same dataset returns the declarations already installed, so several
// callers can add to one collection. The controller shares its ownership, which keeps the returned
// reference valid while the dataset holds that controller.
TLookupInfoCollection& TLookupController::Install(TObjectDataSet& ADataSet)
{
    if (TLookupInfoCollection* existing = LookupsOf(ADataSet))
        return *existing;
    auto lookups = std::make_shared<TLookupInfoCollection>();
    ADataSet.SetLookups(std::make_unique<TInstalledLookups>(&ADataSet, lookups));
    return *lookups;
}

// Null when the dataset has no lookups, and also when it holds a controller of another kind.
TLookupInfoCollection* TLookupController::LookupsOf(const TObjectDataSet& ADataSet)
{
    auto* controller = dynamic_cast<TLookupController*>(ADataSet.Lookups());
    return controller ? &controller->LookupFields() : nullptr;
}

// The first declaration with the field among its keys or results wins. A field that serves only as
// a relationship field finds nothing, so editing it starts no lookup.
TLookupInfoItem* TLookupController::FindLookup(const TField& AField) const
{
    const QString name = AField.FieldName();
    for (qsizetype i = 0; i < FLookupFields->Count(); ++i) {
        TLookupInfoItem& item = FLookupFields->Items(i);
        if (item.KeyFieldNames.HasLocalFieldName(name) || item.ResultFieldNames.HasLocalFieldName(name))
            return &item;
    }
    return nullptr;
}

// FObjectType doubles as the mark of a passed check. It is set last, so a faulty declaration
// raises again at each use, while mappings changed after a passed check are not looked at again.
void TLookupController::CheckLookup(TLookupInfoItem& ALookup) const
{
    if (ALookup.FObjectType)
        return;
    const QString className = ALookup.ObjectClass.trimmed();
    if (className.isEmpty())
        throw Exception(QStringLiteral("Lookup error: Object class not defined!"));
    const TClassRegistry::TEntry* entry = TClassRegistry::Find(className);
    if (!entry)
        throw Exception(QStringLiteral("Lookup error: class \"%1\" not found!").arg(className));
    for (const TLookupInfoMappingCollection* mappings :
         {&ALookup.KeyFieldNames, &ALookup.RelationshipFieldNames, &ALookup.ResultFieldNames})
        for (const TLookupInfoMappingItem& mapping : *mappings)
            if (!FDataSet->FindField(mapping.LocalFieldName.trimmed()))
                throw Exception(QStringLiteral("Lookup error: field \"%1\" not exists!").arg(mapping.LocalFieldName));
    ALookup.FObjectType = entry->MetaObject;
}

void TLookupController::Execute(TField& AChangedField)
{
    if (FExecutingLookup || FExecutingThreadRequest)
        return;
    const TDataSetState state = FDataSet->State();
    if (state != dsEdit && state != dsInsert)
        return;
    TLookupInfoItem* lookup = FindLookup(AChangedField);
    if (!lookup)
        return;
    CheckLookup(*lookup);
    // Nothing new to look up: the value is the one a lookup of this edit accepted (related lookups run on
    // keys that were just set, so they always run).
    if (!FExecutingRelatedLookups && !IsBlank(AChangedField) && FHistory->HoldsCurrentValue(AChangedField))
        return;
    // Fields written during the lookup may lead back here; the mark makes such a call return at
    // once.
    TMark running(FExecutingLookup);
    if (IsBlank(AChangedField)) {
        QSet<TLookupInfoItem*> visited;
        ClearLookup(*lookup, visited);
    } else if (lookup->KeyFieldNames.HasLocalFieldName(AChangedField.FieldName())) {
        RequestLookupValuesByKeyField(*lookup);
    } else {
        RequestLookupValuesByResultField(*lookup, AChangedField);
    }
}

void TLookupController::RequestLookupValuesByKeyField(TLookupInfoItem& ALookup)
{
    // Built here, on the UI thread, with the values of this moment.
    const std::shared_ptr<IQuerying> query = TLookupFieldRequest::BuildKeyQuery(ALookup, *FDataSet);
    const QMetaObject* objectType = ALookup.FObjectType;
    // The callbacks share this holder: the request fills it, success reads it, and the end of the
    // request empties it.
    auto record = std::make_shared<std::unique_ptr<TJsonObject>>();
    // The callbacks capture this controller and the declaration by reference, and a nested
    // controller is a local variable of RefreshRelatedLookups. The request therefore has to be
    // over before Execute returns, which is what SetWaitFor asks for.
    TAsync::New()
        ->SetWaitFor(true)
        ->SetOnStart([this](bool&) { FExecutingThreadRequest = true; })
        ->SetOnExecute(
            [record, objectType, query] { *record = TLookupFieldRequest::GetObjectByKeyFieldNames(objectType, query); })
        ->SetOnSuccess([this, record, &ALookup] {
            if (*record) {
                SetLookupValues(ALookup, **record);
            } else {
                // No record has this key, so the key goes too, not only the results.
                QSet<TLookupInfoItem*> visited;
                ClearLookup(ALookup, visited);
            }
        })
        ->SetOnTerminate([this, record](bool) {
            record->reset();
            FExecutingThreadRequest = false;
        })
        ->Execute();
}

void TLookupController::RequestLookupValuesByResultField(TLookupInfoItem& ALookup, TField& AChangedField)
{
    const std::shared_ptr<IQuerying> query = TLookupFieldRequest::BuildTextQuery(ALookup, *FDataSet, AChangedField);
    const QMetaObject* objectType = ALookup.FObjectType;
    auto list = std::make_shared<std::unique_ptr<TObjectListBase>>();
    TAsync::New()
        ->SetWaitFor(true)
        ->SetOnStart([this](bool&) { FExecutingThreadRequest = true; })
        ->SetOnExecute(
            [list, objectType, query] { *list = TLookupFieldRequest::GetObjectByResultFieldNames(objectType, query); })
        ->SetOnSuccess([this, list, &ALookup, &AChangedField] {
            // A missing list counts as no match. One match is taken without asking, several go to
            // the chooser, and none clears the lookup including the typed text.
            const qsizetype count = *list ? (*list)->Count() : 0;
            if (count == 1) {
                SetLookupValues(ALookup, *(*list)->ItemAt(0));
            } else if (count > 1) {
                // The chooser may run its own requests: the request mark is off meanwhile, the lookup
                // mark still keeps this controller from starting another lookup.
                FExecutingThreadRequest = false;
                ExecuteChooser(ALookup, **list, AChangedField);
            } else {
                QSet<TLookupInfoItem*> visited;
                ClearLookup(ALookup, visited);
            }
        })
        ->SetOnTerminate([this, list](bool) {
            list->reset();
            FExecutingThreadRequest = false;
        })
        ->Execute();
}

void TLookupController::SetLookupValues(TLookupInfoItem& ALookup, const TJsonObject& ARecord)
{
    // The keys as last accepted (a key the user typed already holds its new value).
    QList<QVariant> keysBefore;
    // Has to be read before the loop below, which overwrites the history.
    for (const TLookupInfoMappingItem& mapping : ALookup.KeyFieldNames)
        keysBefore.append(FHistory->GetLastValue(FDataSet->FieldByName(mapping.LocalFieldName.trimmed())));
    for (const TLookupInfoMappingCollection* mappings :
         {&ALookup.KeyFieldNames, &ALookup.RelationshipFieldNames, &ALookup.ResultFieldNames})
    {
        for (const TLookupInfoMappingItem& mapping : *mappings) {
            TField& field = FDataSet->FieldByName(mapping.LocalFieldName.trimmed());
            try {
                // A value the field cannot take is reported with the names of both sides of the
                // mapping; the error ends the copying.
                field.SetValue(TRttiUtils::GetPropertyValue(&ARecord, mapping.RemoteFieldName.trimmed()));
            } catch (const Exception& AError) {
                throw Exception(
                    QStringLiteral("Lookup error: invalid lookup value for field \"%1\" with property "
                                   "\"%2\". Details: %3 - %4")
                        .arg(mapping.LocalFieldName, mapping.RemoteFieldName, AError.ClassName(), AError.Message()));
            } catch (const std::exception& AError) {
                throw Exception(QStringLiteral("Lookup error: invalid lookup value for field \"%1\" with property "
                                               "\"%2\". Details: %3 - %4")
                                    .arg(mapping.LocalFieldName, mapping.RemoteFieldName,
                                         QStringLiteral("std::exception"), QString::fromUtf8(AError.what())));
            }
            // From here on the value counts as accepted, so entering it again sends no request.
            FHistory->SetLastValue(field);
        }
    }
    // Only a key that changed leaves its dependents stale: the same state found again keeps its city.
    QStringList changedKeys;
    qsizetype key = 0;
    for (const TLookupInfoMappingItem& mapping : ALookup.KeyFieldNames) {
        const QString name = mapping.LocalFieldName.trimmed();
        // The counter follows the order in which keysBefore was filled, so both loops must go over
        // the same collection. A key that was 5 and is 5 again adds nothing; one that went from 5
        // to 7 adds its name.
        if (FDataSet->FieldByName(name).Value() != keysBefore.value(key++))
            changedKeys.append(name);
    }
    // The lookup itself counts as visited, or a cycle of declarations could lead back and clear
    // the values just written.
    QSet<TLookupInfoItem*> visited{&ALookup};
    ClearDependentLookups(changedKeys, visited);
    RefreshRelatedLookups(ALookup.RelationshipFieldNames.LocalFieldNames());
}

// Relationship fields keep their values: clearing a city leaves its state in place. The empty
// values go into the history too, so the former value is looked up afresh when it is entered
// again.
void TLookupController::ClearLookup(TLookupInfoItem& ALookup, QSet<TLookupInfoItem*>& AVisited)
{
    AVisited.insert(&ALookup);
    for (const TLookupInfoMappingCollection* mappings : {&ALookup.KeyFieldNames, &ALookup.ResultFieldNames}) {
        for (const TLookupInfoMappingItem& mapping : *mappings) {
            TField& field = FDataSet->FieldByName(mapping.LocalFieldName.trimmed());
            field.Clear();
            FHistory->SetLastValue(field);
        }
    }
    ClearDependentLookups(ALookup.KeyFieldNames.LocalFieldNames(), AVisited);
}

// Clears the lookups that name one of these fields as a relationship field: with a city related to
// the state's key, a new state empties the city. ClearLookup calls back here, so the clearing runs
// down the whole chain.
void TLookupController::ClearDependentLookups(const QStringList& AFieldNames, QSet<TLookupInfoItem*>& AVisited)
{
    // A nested controller clears no dependents. The state lookup started by a found city would
    // otherwise be able to empty that very city.
    if (FExecutingRelatedLookups)
        return;
    for (qsizetype i = 0; i < FLookupFields->Count(); ++i) {
        TLookupInfoItem& item = FLookupFields->Items(i);
        // A lookup already cleared in this chain is not cleared again (declarations may form a cycle).
        if (AVisited.contains(&item) || !Intersects(item.RelationshipFieldNames, AFieldNames))
            continue;
        CheckLookup(item);
        ClearLookup(item, AVisited);
    }
}

// Runs the lookups keyed on fields that were just filled: a found city brings the key of its
// state, and the state's lookup then fetches the state's own results.
void TLookupController::RefreshRelatedLookups(const QStringList& AFieldNames)
{
    for (qsizetype i = 0; i < FLookupFields->Count(); ++i) {
        TLookupInfoItem& item = FLookupFields->Items(i);
        if (item.KeyFieldNames.isEmpty() || !Intersects(item.KeyFieldNames, AFieldNames))
            continue;
        // One key field is enough to start the lookup, since the key query is built from the whole
        // declaration.
        TField* keyField = FDataSet->FindField(item.KeyFieldNames.first().LocalFieldName.trimmed());
        if (!keyField || IsBlank(*keyField))
            continue;
        if (FDepth >= MaxRelatedDepth)
            throw Exception(QStringLiteral("Lookup error: related lookups of \"%1\" nest deeper than %2 levels; the "
                                           "relationship declarations form a cycle!")
                                .arg(item.DisplayName())
                                .arg(MaxRelatedDepth));
        // This controller is still marked as executing and would refuse the call, so a second one
        // does the work, one level deeper.
        TLookupController related(FDataSet, FLookupFields, true, FDepth + 1, FHistory);
        related.Execute(*keyField);
    }
}

void TLookupController::ExecuteChooser(TLookupInfoItem& ALookup, const TObjectListBase& AList, TField& AChangedField)
{
    const QString className = ALookup.SearchFormClassName.trimmed();
    if (className.isEmpty() || !TFormRegistry::IsRegistered(className))
        throw Exception(QStringLiteral("Lookup error: search form class \"%1\" not found!").arg(className));
    std::unique_ptr<TBaseForm> form(TFormRegistry::Create(className, nullptr));
    // The unique_ptr owns the form, so closing it must not delete it as well.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* chooser = dynamic_cast<ILookupSearchForm*>(form.get());
    if (!chooser)
        throw Exception(QStringLiteral("Unable to get the interface from instance: class %1 does not support the %2 "
                                       "interface.")
                            .arg(form->ClassName(), QStringLiteral("ILookupSearchForm")));
    // The chooser is read before it is destroyed.
    std::unique_ptr<TJsonObject> chosen =
        chooser->SetOriginDataSet(FDataSet).SetLookupInfo(&ALookup).SetObjectList(&AList).ExecuteSearch();
    // The chosen record belongs to this method and outlives the form.
    form.reset();
    // Without a choice the typed text gives way to the value last accepted for the field, and the
    // lookup's other fields stay as they are.
    if (chosen)
        SetLookupValues(ALookup, *chosen);
    else
        AChangedField.SetValue(FHistory->GetLastValue(AChangedField));
}
