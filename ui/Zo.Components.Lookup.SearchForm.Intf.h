#pragma once

#include <memory>

class TDataSet;
class TJsonObject;
class TLookupInfoItem;
class TObjectListBase;

// What a lookup's chooser window offers: it is given the dataset the lookup runs on, the lookup and the
// candidate records (owned by the caller), and answers the chosen record (a new object the caller owns)
// or none when the user cancelled.
class ILookupSearchForm
{
public:
    virtual ~ILookupSearchForm() = default;
    virtual ILookupSearchForm& SetOriginDataSet(TDataSet* ADataSet) = 0;
    virtual ILookupSearchForm& SetLookupInfo(const TLookupInfoItem* ALookupInfo) = 0;
    virtual ILookupSearchForm& SetObjectList(const TObjectListBase* AObjectList) = 0;
    virtual std::unique_ptr<TJsonObject> ExecuteSearch() = 0;
};
