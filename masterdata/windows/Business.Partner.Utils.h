#pragma once

#include "Business.Partner.Enums.h"

#include <memory>

class IQuerying;
class QComboBox;
class TDataSet;

// The partner pick lists of the production windows: the active partners of one type, filled in a
// background task. Each call returns at once; the start step empties the target and the success step fills
// it, both on the UI thread (the worker only fetches). A target destroyed meanwhile is left alone; a failure
// goes to the default error handler and leaves the target empty.
class TPartnerUtils
{
public:
    TPartnerUtils() = delete;

    // The partners' names as the combo's items, sorted (equal names all stay), with the combo's
    // incremental filtering turned on; the text typed in the combo meanwhile is kept.
    static void DrawPartnerList(QComboBox* AComboProperties, TPartnerTypeEnum APartnerType);
    // One row per partner, fields matched by name.
    static void DrawPartnerList(TDataSet* ADataSet, TPartnerTypeEnum APartnerType);
    static void DrawPartnerCustomerList(QComboBox* AComboProperties);
    static void DrawPartnerCustomerList(TDataSet* ADataSet);
    static void DrawPartnerSupplierList(QComboBox* AComboProperties);
    static void DrawPartnerSupplierList(TDataSet* ADataSet);

    // The query of the lists: PartnerType = the type's wire name AND Inactive = false, neither blobs nor
    // nested lists (so no "options" parameter travels), no sort, no paging.
    static std::shared_ptr<IQuerying> NewPartnerListQuery(TPartnerTypeEnum APartnerType);
};
