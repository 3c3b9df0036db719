/*
 * Turns a lookup's declaration and the dataset's current values into a query, and runs such a
 * query. Both builders work in the same order: criteria from the mappings, then the hook, then a
 * default sort if there is still none. The request by key is the request for a list, reduced to
 * its first record.
 */
#include "Zo.Components.Lookup.Request.h"

#include "Controller.MainDto.h"
#include "Zo.DataSet.h"
#include "Zo.Querying.Impl.h"
#include "Zo.RestClient.Exceptions.h"

namespace {
void AddEqualities(const TLookupInfoMappingCollection& AMappings, const TDataSet& ADataSet,
                   const std::shared_ptr<IQuerying>& AQuerying)
{
    for (const TLookupInfoMappingItem& mapping : AMappings) {
        const TField* field = ADataSet.FindField(mapping.LocalFieldName.trimmed());
        // A missing, null or blank field restricts nothing: with keys A = 7 and B blank, the query
        // asks for A = 7 alone.
        if (!field || field->IsNull() || field->AsString().trimmed().isEmpty())
            continue;
        AQuerying->GetCondition()->AddEqualCriteria(mapping.RemoteFieldName.trimmed(), TQueryingValue(field->Value()));
    }
}

// A search by text offers active records only; a key finds its record whatever its state, so that a
// record keeps a relation whose record became inactive.
std::shared_ptr<IQuerying> NewTextLookupQuery()
{
    std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetCondition()->AddEqualCriteria(QStringLiteral("Inactive"), false);
    return query;
}
} // namespace

std::shared_ptr<IQuerying> TLookupFieldRequest::BuildKeyQuery(const TLookupInfoItem& ALookupInfo,
                                                              const TDataSet& ADataSet)
{
    std::shared_ptr<IQuerying> query = TQuerying::New();
    AddEqualities(ALookupInfo.KeyFieldNames, ADataSet, query);
    if (ALookupInfo.OnBuildRequestParams)
        ALookupInfo.OnBuildRequestParams(query);
    // The check must follow the hook, or the hook's own sort would come second. The order matters
    // for keys that match several records, because GetObjectByKeyFieldNames takes the first.
    if (query->GetSort()->GetItems().isEmpty())
        query->GetSort()->AddItem(QStringLiteral("Id"), TQueryingSortEnum::Asc);
    return query;
}

std::shared_ptr<IQuerying> TLookupFieldRequest::BuildTextQuery(const TLookupInfoItem& ALookupInfo,
                                                               const TDataSet& ADataSet, const TField& AChangedField)
{
    std::shared_ptr<IQuerying> query = NewTextLookupQuery();
    AddEqualities(ALookupInfo.RelationshipFieldNames, ADataSet, query);
    const TLookupInfoMappingItem* mapping =
        ALookupInfo.ResultFieldNames.FindByLocalFieldName(AChangedField.FieldName());
    const QString remote = mapping ? mapping->RemoteFieldName.trimmed() : QString();
    const QString text = AChangedField.AsString();
    // The text "ann" in a field mapped to Name gives "Name contains ann", sorted by Name; "*"
    // drops that criterion but keeps the sort. A field without a result mapping leaves remote
    // empty and gets neither.
    if (!remote.isEmpty() && text.trimmed() != QLatin1String("*"))
        query->GetCondition()->AddContainsCriteria(remote, text);
    if (ALookupInfo.OnBuildRequestParams)
        ALookupInfo.OnBuildRequestParams(query);
    if (query->GetSort()->GetItems().isEmpty() && !remote.isEmpty())
        query->GetSort()->AddItem(remote, TQueryingSortEnum::Asc);
    return query;
}

std::unique_ptr<TJsonObject> TLookupFieldRequest::GetObjectByKeyFieldNames(const QMetaObject* AObjectType,
                                                                           const std::shared_ptr<IQuerying>& AQuerying)
{
    std::unique_ptr<TObjectListBase> list = GetObjectByResultFieldNames(AObjectType, AQuerying);
    if (!list || list->IsEmpty())
        return nullptr;
    // The first record leaves the list and survives it; the others are freed with the list.
    return list->ExtractItem(0);
}

std::unique_ptr<TObjectListBase>
TLookupFieldRequest::GetObjectByResultFieldNames(const QMetaObject* AObjectType,
                                                 const std::shared_ptr<IQuerying>& AQuerying)
{
    try {
        return TMainDtoController::SelectAll(AObjectType, AQuerying);
    } catch (const ERestClientRequestException& AError) {
        // Callers can get null or an empty list for "no match" and must handle both. Other request
        // errors travel on.
        if (AError.IsNotFound())
            return nullptr;
        throw;
    }
}
