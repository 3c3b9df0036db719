/*
 * Fills pick lists with job resources, either as dataset rows or as combo items, from one shared
 * query. The dataset version flattens each resource and its job types into pairs, and its
 * callbacks tolerate a dataset destroyed before they run.
 */
#include "Business.JobResource.Utils.h"

#include "Business.JobResource.Dto.h"
#include "Zo.Components.PickList.h"
#include "MasterData.Windows.Helpers.h"
#include "Zo.DataSet.h"
#include "Zo.Querying.Impl.h"

#include <QPointer>

namespace {
// Only the options travel: no condition (inactive resources too), no blobs, the job types.
std::shared_ptr<IQuerying> JobResourceQuery()
{
    return TQuerying::New()->GetOptions()->SetLoadBlobs(false)->SetLoadDetails(true)->EndOptions();
}
} // namespace

void TJobResourceUtils::DrawJobResourceList(TDataSet* ADataSet, TProc AOnAfterLoad)
{
    // The callbacks capture this guarded pointer, which turns null when the dataset is destroyed,
    // and test it before use.
    QPointer<TDataSet> dataSet(ADataSet);
    TPickListFunctions::Draw<TJobResourceDto>(
        ADataSet, JobResourceQuery(),
        [dataSet] {
            if (dataSet)
                dataSet->EmptyDataSet();
        },
        [dataSet](const TObjectList<TJobResourceDto>& AList) {
            if (!dataSet)
                return;
            dataSet->DisableControls();
            struct TEnable
            {
                TDataSet* D;
                // Restores the controls on leaving the callback, even by an exception, so
                // DisableControls is always paired.
                ~TEnable() { D->EnableControls(); }
            } enable{dataSet};
            // The target dataset has to have these four fields; they are looked up once, ahead of
            // the loop.
            TField& id = dataSet->FieldByName(QStringLiteral("Id"));
            TField& name = dataSet->FieldByName(QStringLiteral("Name"));
            TField& inactive = dataSet->FieldByName(QStringLiteral("Inactive"));
            TField& jobTypeId = dataSet->FieldByName(QStringLiteral("JobTypeId"));
            for (qsizetype i = 0; i < AList.Count(); ++i) {
                const TJobResourceDto* resource = AList.Items(i);
                // Resource 4 with job types 2 and 5 gives the rows (4, 2) and (4, 5), with the
                // name and inactive flag repeated.
                for (qsizetype j = 0; j < resource->JobTypes()->Count(); ++j) {
                    dataSet->Append();
                    id.SetAsInteger(resource->Id());
                    name.SetAsString(resource->FName);
                    inactive.SetAsBoolean(resource->Inactive());
                    jobTypeId.SetAsInteger(resource->JobTypes()->Items(j)->FJobTypeId);
                    dataSet->Post();
                }
            }
        },
        std::move(AOnAfterLoad));
}

void TJobResourceUtils::DrawJobResourceList(QComboBox* AComboBox, TProc AOnAfterLoad)
{
    TPickListFunctions::DrawCombo<TJobResourceDto>(
        AComboBox, JobResourceQuery(), [](const TJobResourceDto& AResource) { return AResource.FName; },
        std::move(AOnAfterLoad));
}
