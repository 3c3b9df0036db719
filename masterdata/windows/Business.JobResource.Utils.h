#pragma once

#include <QComboBox>
#include <functional>

class TDataSet;

// The pick lists of job resources, inactive ones included. Both return at once; AOnAfterLoad (may be
// empty) runs on the UI thread in the termination step, after a failure too, once the list is freed.
class TJobResourceUtils
{
public:
    TJobResourceUtils() = delete;

    using TProc = std::function<void()>;

    // GET "/dtos/tjobresourcedto" asking for the details and no blobs: one row per pair of a resource and
    // one of its job types, with Id, Name and Inactive of the resource and the link's JobTypeId, in the
    // order received; a resource without job types gives no row.
    static void DrawJobResourceList(TDataSet* ADataSet, TProc AOnAfterLoad = {});
    // The names of every job resource as the combo's items (typing filters them, sorted).
    static void DrawJobResourceList(QComboBox* AComboBox, TProc AOnAfterLoad = {});
};
