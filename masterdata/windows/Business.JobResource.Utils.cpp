#include "Business.JobResource.Utils.h"

#include "Business.JobResource.Dto.h"
#include "Zo.Components.PickList.h"
#include "MasterData.Windows.Helpers.h"
#include "Zo.DataSet.h"
#include "Zo.Querying.Impl.h"

namespace {
// Only the options travel: no condition (inactive resources too), no blobs, the job types.
std::shared_ptr<IQuerying> JobResourceQuery()
{
    return TQuerying::New()->GetOptions()->SetLoadBlobs(false)->SetLoadDetails(true)->EndOptions();
}
} // namespace

void TJobResourceUtils::DrawJobResourceList(TDataSet* ADataSet, TProc AOnAfterLoad)
{
    TPickListFunctions::DrawDataSet<TJobResourceDto>(
        ADataSet, JobResourceQuery(),
        [](TDataSet& ARows, const TJobResourceDto& AResource) {
            for (qsizetype i = 0; i < AResource.JobTypes()->Count(); ++i) {
                ARows.Append();
                ARows.FieldByName(QStringLiteral("Id")).SetAsInteger(AResource.Id());
                ARows.FieldByName(QStringLiteral("Name")).SetAsString(AResource.FName);
                ARows.FieldByName(QStringLiteral("Inactive")).SetAsBoolean(AResource.Inactive());
                ARows.FieldByName(QStringLiteral("JobTypeId")).SetAsInteger(AResource.JobTypes()->Items(i)->FJobTypeId);
                ARows.Post();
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
