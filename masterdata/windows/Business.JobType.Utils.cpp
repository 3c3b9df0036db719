/*
 * Loads job types into a dataset or a combo box through the shared pick-list helper, without
 * passing a query.
 */
#include "Business.JobType.Utils.h"

#include "Business.JobType.Dto.h"
#include "Zo.Components.PickList.h"
#include "Zo.DataSet.h"
#include "Zo.Helpers.h"

#include <QPointer>

void TJobTypeUtils::DrawJobTypeList(TDataSet* ADataSet)
{
    // Guards the callbacks against a dataset destroyed before they run.
    QPointer<TDataSet> dataSet(ADataSet);
    TPickListFunctions::Draw<TJobTypeDto>(
        ADataSet, nullptr,
        [dataSet] {
            if (dataSet)
                dataSet->EmptyDataSet();
        },
        [dataSet](const TObjectList<TJobTypeDto>& AList) {
            if (!dataSet)
                return;
            dataSet->DisableControls();
            struct TEnable
            {
                TDataSet* D;
                // Runs on any exit from the callback, so an exception while copying cannot leave
                // the controls disabled.
                ~TEnable() { D->EnableControls(); }
            } enable{dataSet};
            for (qsizetype i = 0; i < AList.Count(); ++i) {
                dataSet->Append();
                // Copies the object's values into the row just appended; Post then stores it.
                CopyObjectToDataSet(*dataSet, *AList.Items(i));
                dataSet->Post();
            }
        });
}

void TJobTypeUtils::DrawJobTypeList(QComboBox* AComboBox)
{
    TPickListFunctions::DrawCombo<TJobTypeDto>(AComboBox, nullptr,
                                               [](const TJobTypeDto& AJobType) { return AJobType.FName; });
}
