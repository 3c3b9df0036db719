#pragma once

#include "Zo.Components.Lookup.Info.h"
#include "Zo.JsonObject.Impl.h"
#include "Zo.ObjectList.h"
#include "Zo.Querying.Intf.h"

#include <memory>

class TDataSet;
class TField;

// The requests of the lookups. The queries are built on the UI thread from the dataset's values at the
// moment of the change (and OnBuildRequestParams runs there); the requests run on the worker with the
// finished query. A search by text offers active records only (Inactive = False); a key finds its record
// whether it is active or not. A missing record (404) is "none".
class TLookupFieldRequest
{
public:
    TLookupFieldRequest() = delete;

    // Equalities of the key mappings whose fields hold a value; sorted by "Id" unless the hook sorted.
    static std::shared_ptr<IQuerying> BuildKeyQuery(const TLookupInfoItem& ALookupInfo, const TDataSet& ADataSet);
    // Equalities of the relationship mappings, then (unless the text is "*") a contains criterion on the
    // remote property of the changed field; sorted by that property unless the hook sorted.
    static std::shared_ptr<IQuerying> BuildTextQuery(const TLookupInfoItem& ALookupInfo, const TDataSet& ADataSet,
                                                     const TField& AChangedField);

    // GET "/dtos/<class>": the first record (the caller owns it) or none. Worker thread.
    static std::unique_ptr<TJsonObject> GetObjectByKeyFieldNames(const QMetaObject* AObjectType,
                                                                 const std::shared_ptr<IQuerying>& AQuerying);
    // GET "/dtos/<class>": every record matched (the caller owns the list); none for a 404. Worker thread.
    static std::unique_ptr<TObjectListBase> GetObjectByResultFieldNames(const QMetaObject* AObjectType,
                                                                        const std::shared_ptr<IQuerying>& AQuerying);
};
