#pragma once

#include <QComboBox>
#include <functional>

class TDataSet;

// The pick lists of job types (every job type, inactive ones included: the windows filter what their
// drop-downs offer). Both return at once; see TPickListFunctions for the steps.
class TJobTypeUtils
{
public:
    TJobTypeUtils() = delete;

    // GET "/dtos/tjobtypedto" without a query; one row per job type, fields matched by name (Id, Name,
    // Inactive, UsesBatchTransfer...).
    static void DrawJobTypeList(TDataSet* ADataSet);
    // The names of every job type as the combo's items (typing filters them, sorted).
    static void DrawJobTypeList(QComboBox* AComboBox);
};
