#include "Business.JobType.Utils.h"

#include "Business.JobType.Dto.h"
#include "Zo.Components.PickList.h"
#include "Zo.DataSet.h"
#include "Zo.Helpers.h"

void TJobTypeUtils::DrawJobTypeList(TDataSet* ADataSet)
{
    TPickListFunctions::DrawDataSet<TJobTypeDto>(ADataSet, nullptr, [](TDataSet& ARows, const TJobTypeDto& AJobType) {
        ARows.Append();
        CopyObjectToDataSet(ARows, AJobType);
        ARows.Post();
    });
}

void TJobTypeUtils::DrawJobTypeList(QComboBox* AComboBox)
{
    TPickListFunctions::DrawCombo<TJobTypeDto>(AComboBox, nullptr,
                                               [](const TJobTypeDto& AJobType) { return AJobType.FName; });
}
