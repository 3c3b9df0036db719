/*
 * Supplies hour-cost tables in two ways: the refresh caches them all with their items, while the
 * combo runs its own query for active names and does not read the cache.
 */
#include "Business.HourCostTable.Utils.h"

#include "Business.GlobalData.h"
#include "Controller.MainDto.h"
#include "Zo.Async.h"
#include "Zo.Components.PickList.h"
#include "Zo.Querying.Impl.h"

void THourCostTableUtils::UpdateGlobalData(const TAsyncProc& AOnTerminate)
{
    auto fetched = std::make_shared<std::unique_ptr<THourCostTableList>>();
    // Only the options travel: no condition (inactive tables too), a new query's blobs, and the items.
    const std::shared_ptr<IQuerying> query = TQuerying::New()->GetOptions()->SetLoadDetails(true)->EndOptions();
    // The lambdas hold the query and the result holder by shared pointer, because they can run
    // after this function has returned.
    TAsync::New()
        ->SetOnExecute([fetched, query] { *fetched = TMainDtoController::SelectAll<THourCostTableDto>(query); })
        ->SetOnSuccess([fetched] { HourCostTableGlobalData().SetData(fetched->get()); })
        ->SetOnTerminate([fetched, AOnTerminate](bool) {
            // Freed before the callback, which finds the new tables in the observer.
            fetched->reset();
            if (AOnTerminate)
                AOnTerminate();
        })
        ->Execute();
}

void THourCostTableUtils::DrawHourCostTableList(QComboBox* AComboProperties)
{
    const std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetCondition()->AddEqualCriteria(QStringLiteral("Inactive"), false);
    // Only names are shown, so blobs and items are not asked for.
    query->GetOptions()->SetLoadBlobs(false)->SetLoadDetails(false);
    TPickListFunctions::DrawCombo<THourCostTableDto>(AComboProperties, query,
                                                     [](const THourCostTableDto& ATable) { return ATable.FName; });
}
