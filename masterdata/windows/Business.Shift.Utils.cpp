/*
 * Fills a dataset or a combo box with the shifts. For a dataset the rows travel through a holder
 * that the task's steps share: the execute step loads them, the success step appends them and the
 * terminate step frees them.
 */
#include "Business.Shift.Utils.h"

#include "Business.Shift.Dto.h"
#include "Controller.MainDto.h"
#include "Zo.Async.h"
#include "Zo.Components.PickList.h"
#include "Zo.DataSet.h"
#include "Zo.Helpers.h"

#include <QPointer>

void TShiftUtils::DrawShiftList(TDataSet* ADataSet)
{
    if (!ADataSet)
        return;
    // Turns null if the dataset is destroyed while the task runs; the steps test it before
    // touching the rows.
    QPointer<TDataSet> dataSet(ADataSet);
    // A std::function needs copyable captures, which a unique_ptr is not, hence the shared holder
    // around it.
    auto list = std::make_shared<std::unique_ptr<TObjectList<TShiftDto>>>();
    TAsync::New()
        ->SetGuard(ADataSet)
        ->SetOnStart([dataSet](bool&) {
            if (dataSet && dataSet->Active())
                dataSet->EmptyDataSet();
        })
        ->SetOnExecute([list] { *list = TMainDtoController::SelectAll<TShiftDto>(); })
        ->SetOnSuccess([dataSet, list] {
            if (dataSet && *list)
                AppendFromList(*dataSet, **list);
        })
        ->SetOnTerminate([list](bool) { list->reset(); })
        ->Execute();
}

void TShiftUtils::DrawShiftList(QComboBox* AComboProperties)
{
    if (!AComboProperties)
        return;
    // What the user typed meanwhile stays in the combo.
    TPickListFunctions::DrawCombo<TShiftDto>(AComboProperties, nullptr,
                                             [](const TShiftDto& AShift) { return AShift.FTitle; });
}
